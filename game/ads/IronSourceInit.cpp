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
  Log::Info("IronSourceInit: starting the ad service");
  auto service = Context::Current().FindShared<sdk::AdService>();
  if (!service) {
    Log::Error("No ad service is installed; IronSourceInit did nothing");
    return;
  }
  service->SetClientSideCallbacks(true);
  Log::Info("IronSourceInit: advertiser id " + service->GetAdvertiserId());
  Log::Info("IronSourceInit: validating the integration");
  service->ValidateIntegration();
  Log::Info("IronSourceInit: ad service version " + service->PluginVersion());
  Log::Info("IronSourceInit: initialising the ad service");
  service->Init(APP_KEY);
}

}  // namespace wc
