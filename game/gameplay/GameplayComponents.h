#pragma once
// The component classes of the game scene: fish, stage and screen volume, input surface, arm and its
// controllers, tutorial, follow camera, referee, strike feedback, target choice and compass.
namespace wc {

class ComponentRegistry;

void RegisterGameplayComponents(ComponentRegistry& registry);

}  // namespace wc
