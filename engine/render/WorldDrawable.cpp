#include "engine/render/WorldDrawable.h"

#include "engine/render/RenderScene.h"

namespace wc {

void WorldDrawable::OnEnable() {
  drawn_ = RenderScene::Global().Add(*this);
  OnDrawableEnable();
}

void WorldDrawable::OnDisable() {
  drawn_.Reset();
  OnDrawableDisable();
}

}  // namespace wc
