#pragma once
// Registers the video module's components ("VideoPlayer") with their field tables.
namespace wc {

class ComponentRegistry;

void RegisterVideoComponents(ComponentRegistry& registry);

}  // namespace wc
