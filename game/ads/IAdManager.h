#pragma once
// The one ad manager every part of the game talks to. It holds the flows that do not depend on the ad
// service: whether a format is configured, what happens when an ad is not ready, the flag that says a
// full-screen ad is on screen, and how loads are retried after a failure or after an ad closes. Every call
// into the service, and every subscription to its events, is a hook a subclass fills in.
//
// The manager initialises itself when it starts and then survives scene loads; a later copy removes itself
// when it wakes (SingletonBehaviour). Main thread only: the service delivers its events there.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/ads/AdUnits.h"
#include "game/ads/AdValue.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

class IAdManager : public SingletonBehaviour<IAdManager> {
 public:
  static constexpr float LOAD_RETRY_SECONDS = 3.0f;

  void Start() override;
  void OnDestroy() override;

  bool IsShowingVideoAd() const { return _IsShowingVideoAd; }

  // The unit records; every operation reads the Android one.
  virtual const AdUnits& AndroidAdUnits() const = 0;
  virtual const AdUnits& IOSAdUnits() const = 0;
  const std::optional<std::string>& InterstitialAdUnitId() const { return AndroidAdUnits().Interstitial(); }
  const std::vector<std::optional<std::string>>& RewardedAdUnitIds() const { return AndroidAdUnits().Rewards(); }
  const std::optional<std::string>& BannerAdUnitId() const { return AndroidAdUnits().Banner(); }
  bool HasInterstitial() const { return AndroidAdUnits().HasInterstitial(); }
  bool HasRewared(int index) const { return AndroidAdUnits().HasRewared(index); }
  bool HasBanner() const { return AndroidAdUnits().HasBanner(); }

  // Shows an interstitial when one is configured and ready; otherwise runs actionIfAdNotInited at once.
  // actionForDebug is accepted and never run.
  void ShowInterstitial(const AdAction& actionIfAdNotInited, const AdAction& actionForDebug = {});
  // The same for rewarded slot `index`.
  void ShowReward(const AdAction& actionIfAdNotInited, const AdAction& actionForDebug, int index);
  // Displays the banner now and again whenever a banner finishes loading; however often it is called, one
  // load displays the banner once.
  void ShowBanner();

  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();
  void LoadInterstitial();
  void LoadRewardedAd();
  // Reloads one rewarded unit after `delay` seconds; the caller runs it on the manager (StartCoroutine).
  Routine LoadRewardedAdEnum(std::string adUnitId, float delay);

  // --- hooks of the concrete manager, in the contract's slot order
  virtual void Initialize() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void _ShowInterstitial() = 0;
  virtual void _InitializeInterstitialAds() = 0;
  virtual void _LoadInterstitial() = 0;
  virtual void OnInterstitialLoadedEvent(const AdValue& sender, const AdValue& args);
  virtual void OnInterstitialFailedEvent(const AdValue& sender, const AdValue& args);
  virtual void OnInterstitialFailedToDisplayEvent(const AdValue& sender, const AdValue& args);
  virtual void OnInterstitialDismissedEvent(const AdValue& sender, const AdValue& args);
  virtual AdSubscription AddOnInterstitialLoadedEventListener(AdEventListener listener) = 0;
  virtual AdSubscription AddOnInterstitialFailedEventListener(AdEventListener listener) = 0;
  virtual AdSubscription AddOnInterstitialFailedToDisplayEventListener(AdEventListener listener) = 0;
  virtual AdSubscription AddOnInterstitialDismissedEventListener(AdEventListener listener) = 0;

  virtual void _InitializeRewardedAds() = 0;
  virtual void _LoadRewardedAd(int index) = 0;
  virtual void _LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(int index) = 0;
  virtual void ShowRewardedAd(int index) = 0;
  virtual void OnRewardedAdLoadedEvent(const AdValue& adUnitId, const AdValue& args);
  virtual void OnRewardedAdFailedEvent(const AdValue& adUnitId, const AdValue& args);
  virtual void OnRewardedAdFailedToDisplayEvent(const AdValue& adUnitId, const AdValue& args);
  virtual void OnRewardedAdDisplayedEvent(const AdValue& adUnitId, const AdValue& args);
  virtual void OnRewardedAdClickedEvent(const AdValue& adUnitId, const AdValue& args);
  virtual void OnRewardedAdDismissedEvent(const AdValue& adUnitId, const AdValue& args);
  virtual void OnRewardedAdReceivedRewardEvent(const AdValue& adUnitId, const AdValue& args);
  virtual AdSubscription AddOnRewardedAdLoadedEventListener(AdEventListener listener, int index) = 0;
  virtual AdSubscription AddOnRewardedAdFailedEventListener(AdEventListener listener, int index) = 0;
  virtual AdSubscription AddOnRewardedAdFailedToDisplayEventListener(AdEventListener listener, int index) = 0;
  virtual AdSubscription AddOnRewardedAdDisplayedEventListener(AdEventListener listener, int index) = 0;
  virtual AdSubscription AddOnRewardedAdClickedEventListener(AdEventListener listener, int index) = 0;
  virtual AdSubscription AddOnRewardedAdDismissedEventListener(AdEventListener listener, int index) = 0;
  virtual AdSubscription AddOnRewardedAdReceivedRewardEventListener(AdEventListener listener, int index) = 0;

  virtual void ShowBannerAd() = 0;
  virtual void _InitializeBannerAds() = 0;
  virtual void OnBannerAdLoadedEvent(const AdValue&, const AdValue&) {}
  virtual void OnBannerAdFailedToLoadEvent(const AdValue&, const AdValue&) {}
  virtual void OnBannerAdOpenedEvent(const AdValue&, const AdValue&) {}
  virtual void OnBannerAdClosedEvent(const AdValue&, const AdValue&) {}
  virtual AdSubscription AddOnBannerAdLoadedEventListener(AdEventListener listener) = 0;
  virtual AdSubscription AddOnBannerAdFailedToLoadEventListener(AdEventListener listener) = 0;
  virtual AdSubscription AddOnBannerAdOpenedEventListener(AdEventListener listener) = 0;
  virtual AdSubscription AddOnBannerAdClosedEventListener(AdEventListener listener) = 0;

 protected:
  bool _IsShowingVideoAd = false;

 private:
  static void RunAction(const AdAction& action, const char* what);

  bool _bannerShownOnLoad = false;
  AdSubscription _bannerLoadedListener;
};

// The text form of a manager, as the adapter logs it: "Services/AdManager (IronSourceManager)", or "null".
std::string AdManagerText(const IAdManager* manager);

}  // namespace wc
