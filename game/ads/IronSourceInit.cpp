/*
 * Starts the ad service once from Start, in a fixed order: client-side callbacks on, integration
 * check, then Init with this class's own key. When no service is installed it logs an error and
 * does nothing more.
 */
#include "game/ads/IronSourceInit.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "sdk/ads/AdService.h"

#ifndef WC_IRONSOURCE_INIT_APP_KEY
#error "WC_IRONSOURCE_INIT_APP_KEY must be defined by the build"
#endif

namespace wc {

const std::string IronSourceInit::APP_KEY = WC_IRONSOURCE_INIT_APP_KEY;

void IronSourceInit::Start() {
  Log::Debug("IronSourceInit: starting the ad service");
  auto service = Context::Current().FindShared<sdk::AdService>();
  if (!service) {
    Log::Error("No ad service is installed; IronSourceInit did nothing");
    return;
  }
  // Set before Init, so the service already has the setting when it starts.
  service->SetClientSideCallbacks(true);
  Log::Debug("IronSourceInit: advertiser id " + service->GetAdvertiserId());
  Log::Debug("IronSourceInit: validating the integration");
  service->ValidateIntegration();
  Log::Debug("IronSourceInit: ad service version " + service->PluginVersion());
  Log::Debug("IronSourceInit: initialising the ad service");
  service->Init(APP_KEY);
}

}  // namespace wc
