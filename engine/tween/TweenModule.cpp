#include "engine/tween/TweenModule.h"

#include "engine/tween/Tween.h"

namespace wc::tween {

void TweenModule::BeforeRender() {
  if (Engine::HasCurrent()) Context::Current().Get<Manager>().Update(Engine::Current().deltaTime());
}

}  // namespace wc::tween
