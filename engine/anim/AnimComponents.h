#pragma once
// Registers the animation module's scene components: Model, Animator.
namespace wc {
class ComponentRegistry;
void RegisterAnimComponents(ComponentRegistry& registry);
}  // namespace wc
