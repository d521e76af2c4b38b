#pragma once
// The ad manager over the mediation service (Context::Current().FindShared<sdk::AdService>()). It initialises the service with
// the game's application key and all three formats, subscribes the contract's handlers to the service's
// events, passes loads, ready questions and shows through, and adapts the service's events to the
// contract's two-value listeners. The unit identifiers are never sent to the service: a non-empty one only
// switches its format on. All rewarded slots share the service's single rewarded video.
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/scene_io/FieldTable.h"
#include "game/ads/IAdManager.h"
#include "sdk/ads/AdService.h"

namespace wc {

class IronSourceManager : public IAdManager {
 public:
  // The application key, a build setting (WC_IRONSOURCE_APP_KEY): 8 lowercase hexadecimal characters.
  // Never logged.
  static const std::string APP_KEY;

  static void Fields(FieldTable<IronSourceManager>& t) {
    t.Field("androidAdUnits", &IronSourceManager::androidAdUnits);
    t.Field("iOSAdUnits", &IronSourceManager::iOSAdUnits);
  }

  AdUnits androidAdUnits;
  AdUnits iOSAdUnits;

  const AdUnits& AndroidAdUnits() const override { return androidAdUnits; }
  const AdUnits& IOSAdUnits() const override { return iOSAdUnits; }

  void Initialize() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  bool IsInterstitialReady() override;
  void ShowInterstitial_() override;
  void InitializeInterstitialAds_() override;
  void LoadInterstitial_() override;
  void OnInterstitialLoadedEvent(const AdValue& sender, const AdValue& args) override;
  void OnInterstitialFailedEvent(const AdValue& sender, const AdValue& args) override;
  void OnInterstitialFailedToDisplayEvent(const AdValue& sender, const AdValue& args) override;
  void OnInterstitialDismissedEvent(const AdValue& sender, const AdValue& args) override;
  AdSubscription AddOnInterstitialLoadedEventListener(AdEventListener listener) override;
  AdSubscription AddOnInterstitialFailedEventListener(AdEventListener listener) override;
  AdSubscription AddOnInterstitialFailedToDisplayEventListener(AdEventListener listener) override;
  AdSubscription AddOnInterstitialDismissedEventListener(AdEventListener listener) override;

  void InitializeRewardedAds_() override;
  void LoadRewardedAd_(int index) override;
  void LoadRewardedAd_(const std::string& adUnitId) override;
  bool IsRewardedAdReady(int index) override;
  void ShowRewardedAd(int index) override;
  void OnRewardedAdLoadedEvent(const AdValue& adUnitId, const AdValue& args) override;
  void OnRewardedAdFailedEvent(const AdValue& adUnitId, const AdValue& args) override;
  void OnRewardedAdFailedToDisplayEvent(const AdValue& adUnitId, const AdValue& args) override;
  void OnRewardedAdDisplayedEvent(const AdValue& adUnitId, const AdValue& args) override;
  void OnRewardedAdClickedEvent(const AdValue& adUnitId, const AdValue& args) override;
  void OnRewardedAdDismissedEvent(const AdValue& adUnitId, const AdValue& args) override;
  void OnRewardedAdReceivedRewardEvent(const AdValue& adUnitId, const AdValue& args) override;
  AdSubscription AddOnRewardedAdLoadedEventListener(AdEventListener listener, int index) override;
  AdSubscription AddOnRewardedAdFailedEventListener(AdEventListener listener, int index) override;
  AdSubscription AddOnRewardedAdFailedToDisplayEventListener(AdEventListener listener, int index) override;
  AdSubscription AddOnRewardedAdDisplayedEventListener(AdEventListener listener, int index) override;
  AdSubscription AddOnRewardedAdClickedEventListener(AdEventListener listener, int index) override;
  AdSubscription AddOnRewardedAdDismissedEventListener(AdEventListener listener, int index) override;
  AdSubscription AddOnRewardedAdReceivedRewardEventListener(AdEventListener listener, int index) override;

  void ShowBannerAd() override;
  void InitializeBannerAds_() override;
  AdSubscription AddOnBannerAdLoadedEventListener(AdEventListener listener) override;
  AdSubscription AddOnBannerAdFailedToLoadEventListener(AdEventListener listener) override;
  AdSubscription AddOnBannerAdOpenedEventListener(AdEventListener listener) override;
  AdSubscription AddOnBannerAdClosedEventListener(AdEventListener listener) override;

 private:
  // The installed service, or null with one error line per call.
  sdk::AdService* Service(const char* what) const;
  // Subscribes one of this manager's own handlers; it is withdrawn when the manager goes.
  void Own(AdSubscription subscription) { _ownSubscriptions.push_back(std::move(subscription)); }

  std::vector<AdSubscription> _ownSubscriptions;
};

}  // namespace wc
