/*
 * Ties the scene names Camera, MeshRenderer and Light to their component types by registering each
 * with the given registry.
 */
#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Light>("Light");
}

}  // namespace wc
