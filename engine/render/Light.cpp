#include "engine/render/Light.h"

#include "engine/render/RenderScene.h"

namespace wc {

void Light::OnEnable() { drawn_ = RenderScene::Global().Add(*this); }
void Light::OnDisable() { drawn_.Reset(); }

}  // namespace wc
