#include "engine/tween/TweenModule.h"

#include "engine/tween/Tween.h"

namespace wc::tween {

void TweenModule::BeforeRender() {
  if (Engine::HasCurrent()) Manager::Global().Update(Engine::Current().deltaTime());
}

}  // namespace wc::tween
