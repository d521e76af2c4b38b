#pragma once
// Registers the effects module's scene components: ParticleSystem, TrailRenderer.
namespace wc {
class ComponentRegistry;
void RegisterFxComponents(ComponentRegistry& registry);
}  // namespace wc
