/*
 * Enabling registers the drawable with the RenderScene before the subclass hook runs; disabling
 * drops the registration before its hook.
 */
#include "engine/render/WorldDrawable.h"

#include "engine/core/Context.h"
#include "engine/render/RenderScene.h"

namespace wc {

void WorldDrawable::OnEnable() {
  drawn_ = Context::Current().Get<RenderScene>().Add(*this);
  OnDrawableEnable();
}

void WorldDrawable::OnDisable() {
  drawn_.Reset();
  OnDrawableDisable();
}

}  // namespace wc
