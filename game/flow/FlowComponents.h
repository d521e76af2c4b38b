#pragma once
// The component classes of the level loop's scenes: loading, title, transition overlay, coins, present bar.
namespace wc {

class ComponentRegistry;

void RegisterFlowComponents(ComponentRegistry& registry);

}  // namespace wc
