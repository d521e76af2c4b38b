/*
 * Feeds the engine's frame time to the tween manager, when the context has an engine.
 */
#include "engine/tween/TweenModule.h"

#include "engine/core/Context.h"
#include "engine/tween/Tween.h"

namespace wc::tween {

void TweenModule::BeforeRender() {
  if (Context::HasInCurrent<Engine>()) Context::Current().Get<Manager>().Update(Context::Current().Get<Engine>().deltaTime());
}

}  // namespace wc::tween
