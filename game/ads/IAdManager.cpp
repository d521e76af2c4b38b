/*
 * Runs the service-independent ad flows, calling subclass hooks for the real work. Start
 * initialises the surviving instance; show requests then test readiness and either raise the
 * on-screen flag and show, or run the caller's fallback. Failure and close events lead back to
 * loading, and the flag falls when a full-screen ad fails to display, closes or grants its reward.
 */
#include "game/ads/IAdManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

namespace wc {

void IAdManager::Start() {
  // A copy in a later scene asked to be removed when it woke; it must not initialise the service again.
  if (Instance() != this) return;
  Initialize();
  DontDestroyOnLoad(gameObject());
  Log::Debug("Start IAdManager");
}

// Dropping the subscription object would not withdraw the listener, so it is done explicitly.
void IAdManager::OnDestroy() { _bannerLoadedListener.Unsubscribe(); }

void IAdManager::RunAction(const AdAction& action, const char* what) {
  if (action) {
    action();
  } else {
    Log::Error(std::string("IAdManager: ") + what + " was called without the action to run when no ad is ready");
  }
}

void IAdManager::ShowInterstitial(const AdAction& actionIfAdNotInited, const AdAction& /*actionForDebug*/) {
  if (!HasInterstitial() || !IsInterstitialReady()) {
    RunAction(actionIfAdNotInited, "ShowInterstitial");
    return;
  }
  // Raised before the hook, so that an event fired inside the hook can still lower it.
  IsShowingVideoAd_ = true;
  ShowInterstitial_();
}

void IAdManager::ShowReward(const AdAction& actionIfAdNotInited, const AdAction& /*actionForDebug*/, int index) {
  if (!IsRewardedAdReady(index)) {
    RunAction(actionIfAdNotInited, "ShowReward");
    return;
  }
  IsShowingVideoAd_ = true;
  ShowRewardedAd(index);
}

void IAdManager::ShowBanner() {
  Log::Debug("ShowBanner");
  if (!HasBanner()) return;
  ShowBannerAd();
  // The flag limits the subscription to one, however many calls arrive; each call still displays
  // the banner at once.
  if (_bannerShownOnLoad) return;
  _bannerShownOnLoad = true;
  // The listener may outlive this manager, so it holds a Ref and checks it before use.
  Ref<IAdManager> self(this);
  _bannerLoadedListener = AddOnBannerAdLoadedEventListener([self](const AdValue&, const AdValue&) {
    if (IAdManager* m = self.Get()) m->ShowBannerAd();
  });
}

void IAdManager::InitializeInterstitialAds() {
  if (!HasInterstitial()) return;
  InitializeInterstitialAds_();
  if (HasInterstitial()) LoadInterstitial_();
}

void IAdManager::InitializeRewardedAds() {
  // Tests the list, not its entries: [null] still initialises the format, and LoadRewardedAd then
  // skips that slot.
  if (AndroidAdUnits().Rewards().empty()) return;
  InitializeRewardedAds_();
  LoadRewardedAd();
}

void IAdManager::InitializeBannerAds() {
  if (!HasBanner()) return;
  InitializeBannerAds_();
  Log::Debug("InitializeBannerAds");
}

void IAdManager::LoadInterstitial() {
  if (HasInterstitial()) LoadInterstitial_();
}

void IAdManager::LoadRewardedAd() {
  int count = static_cast<int>(AndroidAdUnits().Rewards().size());
  for (int i = 0; i < count; ++i) {
    if (HasRewared(i)) LoadRewardedAd_(i);
  }
}

// The identifier is taken by value because the routine resumes after the caller's text may be
// gone.
Routine IAdManager::LoadRewardedAdEnum(std::string adUnitId, float delay) {
  // Even a wait of no time ends on a later frame, never inside the event that began it.
  if (delay > 0) {
    co_await Seconds{delay};
  } else {
    co_await NextFrame{};
  }
  LoadRewardedAd_(adUnitId);
}

void IAdManager::OnInterstitialLoadedEvent(const AdValue&, const AdValue&) {}

void IAdManager::OnInterstitialFailedEvent(const AdValue&, const AdValue&) {
  // One retry at a time: two failures of one load (or of two requests for the same ad) must not start two
  // retry chains that each go on for as long as loads keep failing.
  if (IsInvoking(&IAdManager::LoadInterstitial)) return;
  // With a failure at 0 s and another at 1 s, a single load runs at 3 s; a failure of that load
  // can schedule the next.
  Invoke(&IAdManager::LoadInterstitial, LOAD_RETRY_SECONDS);
}

void IAdManager::OnInterstitialFailedToDisplayEvent(const AdValue&, const AdValue&) {
  IsShowingVideoAd_ = false;
  if (HasInterstitial()) LoadInterstitial_();
}

void IAdManager::OnInterstitialDismissedEvent(const AdValue& sender, const AdValue& args) {
  // The qualified call runs the base handling even if a subclass overrides the failed-to-display
  // event.
  IAdManager::OnInterstitialFailedToDisplayEvent(sender, args);
}

void IAdManager::OnRewardedAdLoadedEvent(const AdValue&, const AdValue&) {}

void IAdManager::OnRewardedAdFailedEvent(const AdValue& adUnitId, const AdValue&) {
  // The event's detail must carry the unit identifier, since its text form names the unit to
  // reload. Waits are separate, so different units retry independently.
  StartCoroutine(LoadRewardedAdEnum(AdValueText(adUnitId), LOAD_RETRY_SECONDS));
}

void IAdManager::OnRewardedAdFailedToDisplayEvent(const AdValue& adUnitId, const AdValue&) {
  IsShowingVideoAd_ = false;
  // No delay is needed after a display failure, but the reload still waits for the next frame.
  StartCoroutine(LoadRewardedAdEnum(AdValueText(adUnitId), 0));
}

void IAdManager::OnRewardedAdDisplayedEvent(const AdValue&, const AdValue&) {}
void IAdManager::OnRewardedAdClickedEvent(const AdValue&, const AdValue&) {}

void IAdManager::OnRewardedAdDismissedEvent(const AdValue& adUnitId, const AdValue& args) {
  IAdManager::OnRewardedAdFailedToDisplayEvent(adUnitId, args);
}

// Only lowers the flag; the reload is left to the dismissed event.
void IAdManager::OnRewardedAdReceivedRewardEvent(const AdValue&, const AdValue&) { IsShowingVideoAd_ = false; }

std::string AdManagerText(const IAdManager* manager) {
  if (!manager) return "null";
  return manager->gameObject().name + " (" + manager->TypeName() + ")";
}

}  // namespace wc
