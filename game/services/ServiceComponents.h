#pragma once
// Set-up of the remote configuration, analytics and attribution behaviours.
namespace wc {

class ComponentRegistry;
class Settings;

// RemoteConfigDataStore, FirebaseEventSender, TenjinManager.
void RegisterServiceComponents(ComponentRegistry& registry);

// The remote_config.*, analytics.* and attribution.* settings; before the configuration is read.
void DefineServiceSettings(Settings& settings);

}  // namespace wc
