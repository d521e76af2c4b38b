#pragma once
// Everything the application knows about: component classes for scene files and setting keys.
namespace wc {
class ComponentRegistry;
class Settings;
}  // namespace wc

namespace wc::app {

void RegisterAllComponents(ComponentRegistry& registry);
void DefineAllSettings(Settings& settings);

}  // namespace wc::app
