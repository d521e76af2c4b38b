/*
 * Makes three service behaviours known to the component registry under their class names, and
 * gathers the settings definitions of the three SDK parts into one call. The two functions share
 * no state; each only forwards to the object it is given.
 */
#include "game/services/ServiceComponents.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "game/services/FirebaseEventSender.h"
#include "game/services/RemoteConfigDataStore.h"
#include "game/services/TenjinManager.h"
#include "sdk/analytics/AnalyticsService.h"
#include "sdk/attribution/AttributionService.h"
#include "sdk/remote_config/RemoteConfigService.h"

namespace wc {

void RegisterServiceComponents(ComponentRegistry& registry) {
  registry.Register<RemoteConfigDataStore>("RemoteConfigDataStore");
  registry.Register<FirebaseEventSender>("FirebaseEventSender");
  registry.Register<TenjinManager>("TenjinManager");
}

void DefineServiceSettings(Settings& settings) {
  sdk::DefineRemoteConfigSettings(settings);
  sdk::DefineAnalyticsSettings(settings);
  sdk::DefineAttributionSettings(settings);
}

}  // namespace wc
