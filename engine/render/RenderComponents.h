#pragma once
// Registers the render module's scene components: Camera, MeshRenderer, Light.
namespace wc {
class ComponentRegistry;
void RegisterRenderComponents(ComponentRegistry& registry);
}  // namespace wc
