/*
 * Lists the light's settable fields and keeps it registered with the current context's RenderScene
 * from OnEnable until OnDisable.
 */
#include "engine/render/Light.h"

#include "engine/core/Context.h"
#include "engine/render/RenderScene.h"

namespace wc {

void Light::Fields(FieldTable<Light>& t) {
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("ambientColor", &Light::ambientColor);
}

void Light::OnEnable() { drawn_ = Context::Current().Get<RenderScene>().Add(*this); }
void Light::OnDisable() { drawn_.Reset(); }

}  // namespace wc
