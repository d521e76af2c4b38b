#pragma once
// The result scene's behaviours and its next button's click target.
namespace wc {

class ComponentRegistry;

// ResultManager, ResultStateApplyer, CustomerResult, FishResult, ResultHeadline; click target "GoNextLevel".
void RegisterResultComponents(ComponentRegistry& registry);

}  // namespace wc
