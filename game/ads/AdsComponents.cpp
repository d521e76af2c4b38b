/*
 * Binds each advertising behaviour class to the text name it is registered under.
 */
#include "game/ads/AdsComponents.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "game/ads/InterfaceAdapter.h"
#include "game/ads/InterstitialTimer.h"
#include "game/ads/IronSourceInit.h"
#include "game/ads/IronSourceManager.h"
#include "game/ads/RewardIntegrator.h"

namespace wc {

void RegisterAdsComponents(ComponentRegistry& registry) {
  // The compiler does not check these texts against the classes, so renaming a class leaves its
  // registered name as it was.
  registry.Register<IronSourceManager>("IronSourceManager");
  registry.Register<InterfaceAdapter>("InterfaceAdapter");
  registry.Register<IronSourceInit>("IronSourceInit");
  registry.Register<InterstitialTimer>("InterstitialTimer");
  registry.Register<RewardIntegrator>("RewardIntegrator");
}

}  // namespace wc
