#pragma once
// The advertising behaviours for scene files: the ad manager over the mediation service, its access point,
// the second service start-up, the interstitial cool-down and the rewarded-video integration.
namespace wc {

class ComponentRegistry;

// IronSourceManager, InterfaceAdapter, IronSourceInit, InterstitialTimer, RewardIntegrator.
void RegisterAdsComponents(ComponentRegistry& registry);

}  // namespace wc
