#pragma once
// Everything the application knows about: component classes for scene files and setting keys.
namespace wc {
class ComponentRegistry;
class Settings;
}  // namespace wc

namespace wc::app {

void RegisterAllComponents(ComponentRegistry& registry);
void DefineAllSettings(Settings& settings);
// Hands the settings' final values to the modules that read them at start-up.
void ApplyAllSettings(const Settings& settings);

}  // namespace wc::app
