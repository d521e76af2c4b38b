/*
 * Translates between the game's ad contract and one mediation service. Going down, shows, ready
 * questions and interstitial loads look the service up afresh, and end in an error line (and false
 * for a question) when none is installed. Coming up, events take two separate paths: the manager's
 * own handlers, which are subscribed by the Initialize methods ending in an underscore and held in
 * _ownSubscriptions until OnDestroy, and outside listeners, whose subscriptions go to the caller.
 * Both paths turn the service's differing event signatures into a pair of AdValues.
 */
#include "game/ads/IronSourceManager.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"

#ifndef WC_IRONSOURCE_APP_KEY
#error "WC_IRONSOURCE_APP_KEY must be defined by the build"
#endif

namespace wc {
namespace {

using sdk::AdError;
using sdk::AdEvents;
using sdk::AdPlacement;

// Adds the handler and returns a subscription that removes it again by its id. The event is
// captured by reference, so it must outlive the subscription; the events passed here belong to the
// context's AdEvents object.
template <class... Args, class F>
AdSubscription Subscribe(Event<Args...>& event, F&& handler) {
  int id = event.AddListener(std::forward<F>(handler));
  return AdSubscription([&event, id] { event.RemoveListener(id); });
}

}  // namespace

// Built during static initialisation, so static initialisers in other source files must not read
// it.
const std::string IronSourceManager::APP_KEY = WC_IRONSOURCE_APP_KEY;

sdk::AdService* IronSourceManager::Service(const char* what) const {
  // The raw pointer does not keep the service alive. It is good only while the context holds the
  // service, so the callers use it at once and store it nowhere.
  sdk::AdService* service = Context::Current().FindShared<sdk::AdService>().get();
  if (!service) Log::Error(std::string("No ad service is installed; ") + what + " was skipped");
  return service;
}

// The service is started before the formats are set up. The three calls at the end go to the
// inherited methods, not to the underscore versions of this class, and they run even when no
// service was found.
void IronSourceManager::Initialize() {
  Log::Debug("IronSourceManager: initialising the ad service");
  if (sdk::AdService* service = Service("the initialisation")) {
    service->Init(APP_KEY, {sdk::AdFormat::RewardedVideo, sdk::AdFormat::Interstitial, sdk::AdFormat::Banner});
    service->ValidateIntegration();
  }
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeBannerAds();
}

void IronSourceManager::OnApplicationPause(bool paused) {
  // Only the registered manager passes the notice on, so a duplicate waiting to be removed does
  // not report the same pause a second time.
  if (Instance() != this) return;
  if (sdk::AdService* service = Service("the pause notice")) service->OnApplicationPause(paused);
}

// The manager's own handlers are withdrawn before the base class tears down, so no ad event can
// reach a half-dismantled manager.
void IronSourceManager::OnDestroy() {
  for (AdSubscription& s : _ownSubscriptions) s.Unsubscribe();
  _ownSubscriptions.clear();
  IAdManager::OnDestroy();
}

// ------------------------------------------------------------------ interstitial

bool IronSourceManager::IsInterstitialReady() {
  sdk::AdService* service = Service("the interstitial ready question");
  return service && service->IsInterstitialReady();
}

void IronSourceManager::ShowInterstitial_() {
  if (sdk::AdService* service = Service("the interstitial show")) service->ShowInterstitial();
}

void IronSourceManager::LoadInterstitial_() {
  if (sdk::AdService* service = Service("the interstitial load")) service->LoadInterstitial();
}

void IronSourceManager::InitializeInterstitialAds_() {
  LoadInterstitial_();
  // The handlers hold a Ref and test it on each event, so one that fires after the manager has
  // gone does nothing. A captured raw pointer would dangle there.
  Ref<IronSourceManager> self(this);
  auto& events = Context::Current().Get<AdEvents>();
  // Ready and closed events carry no data, so two empty values fill the contract's pair. The
  // failure events below put their AdError in the first value and leave the second empty.
  Own(Subscribe(events.interstitialReady, [self] {
    if (auto* m = self.Get()) m->OnInterstitialLoadedEvent({}, {});
  }));
  Own(Subscribe(events.interstitialLoadFailed, [self](const AdError& e) {
    if (auto* m = self.Get()) m->OnInterstitialFailedEvent(e, {});
  }));
  Own(Subscribe(events.interstitialShowFailed, [self](const AdError& e) {
    if (auto* m = self.Get()) m->OnInterstitialFailedToDisplayEvent(e, {});
  }));
  Own(Subscribe(events.interstitialClosed, [self] {
    if (auto* m = self.Get()) m->OnInterstitialDismissedEvent({}, {});
  }));
}

// The event overrides in this class only hand their values to IAdManager, so what follows from an
// event, such as another load, is for the base class to decide.
void IronSourceManager::OnInterstitialLoadedEvent(const AdValue& s, const AdValue& a) {
  IAdManager::OnInterstitialLoadedEvent(s, a);
}
void IronSourceManager::OnInterstitialFailedEvent(const AdValue& s, const AdValue& a) {
  IAdManager::OnInterstitialFailedEvent(s, a);
}
void IronSourceManager::OnInterstitialFailedToDisplayEvent(const AdValue& s, const AdValue& a) {
  IAdManager::OnInterstitialFailedToDisplayEvent(s, a);
}
void IronSourceManager::OnInterstitialDismissedEvent(const AdValue& s, const AdValue& a) {
  IAdManager::OnInterstitialDismissedEvent(s, a);
}

// The subscription is not added to _ownSubscriptions, so the caller must keep it and withdraw it;
// OnDestroy will not. The handler holds the listener but not the manager, and so does not depend
// on the manager staying alive.
AdSubscription IronSourceManager::AddOnInterstitialLoadedEventListener(AdEventListener listener) {
  return Subscribe(Context::Current().Get<AdEvents>().interstitialReady, [listener = std::move(listener)] { listener({}, {}); });
}
AdSubscription IronSourceManager::AddOnInterstitialFailedEventListener(AdEventListener listener) {
  return Subscribe(Context::Current().Get<AdEvents>().interstitialLoadFailed,
                   [listener = std::move(listener)](const AdError& e) { listener(e, {}); });
}
AdSubscription IronSourceManager::AddOnInterstitialFailedToDisplayEventListener(AdEventListener listener) {
  return Subscribe(Context::Current().Get<AdEvents>().interstitialShowFailed,
                   [listener = std::move(listener)](const AdError& e) { listener(e, {}); });
}
AdSubscription IronSourceManager::AddOnInterstitialDismissedEventListener(AdEventListener listener) {
  return Subscribe(Context::Current().Get<AdEvents>().interstitialClosed, [listener = std::move(listener)] { listener({}, {}); });
}

// ------------------------------------------------------------------ rewarded video

void IronSourceManager::InitializeRewardedAds_() {
  // Availability changes and openings are not wired to the manager's own handlers here. In this
  // class they reach only listeners added through AddOnRewardedAdLoadedEventListener and
  // AddOnRewardedAdDisplayedEventListener.
  Ref<IronSourceManager> self(this);
  auto& events = Context::Current().Get<AdEvents>();
  // A video watched to the end and closed reaches the dismissed handler twice: once ended, once closed.
  Own(Subscribe(events.rewardedClosed, [self] {
    if (auto* m = self.Get()) m->OnRewardedAdDismissedEvent(std::string(), {});
  }));
  Own(Subscribe(events.rewardedEnded, [self] {
    if (auto* m = self.Get()) m->OnRewardedAdDismissedEvent(std::string(), {});
  }));
  // The placement takes the first value, where the close and end handlers pass an empty string.
  Own(Subscribe(events.rewardedRewarded, [self](const AdPlacement& p) {
    if (auto* m = self.Get()) m->OnRewardedAdReceivedRewardEvent(p, {});
  }));
  // The error travels as the second value here, behind an empty string. Listeners added through
  // AddOnRewardedAdFailedToDisplayEventListener get it as the first value instead, with the slot
  // index second.
  Own(Subscribe(events.rewardedShowFailed, [self](const AdError& e) {
    if (auto* m = self.Get()) m->OnRewardedAdFailedToDisplayEvent(std::string(), e);
  }));
  Own(Subscribe(events.rewardedClicked, [self](const AdPlacement& p) {
    if (auto* m = self.Get()) m->OnRewardedAdClickedEvent(p, {});
  }));
}

// The service loads its one rewarded video by itself.
void IronSourceManager::LoadRewardedAd_(int) {}
void IronSourceManager::LoadRewardedAd_(const std::string&) {}

// The index is ignored: slots 0 and 1 get the same answer at any moment.
bool IronSourceManager::IsRewardedAdReady(int) {
  sdk::AdService* service = Service("the rewarded availability question");
  return service && service->IsRewardedVideoAvailable();
}

void IronSourceManager::ShowRewardedAd(int) {
  if (sdk::AdService* service = Service("the rewarded show")) service->ShowRewardedVideo();
}

void IronSourceManager::OnRewardedAdLoadedEvent(const AdValue& u, const AdValue& a) {
  IAdManager::OnRewardedAdLoadedEvent(u, a);
}
void IronSourceManager::OnRewardedAdFailedEvent(const AdValue& u, const AdValue& a) {
  IAdManager::OnRewardedAdFailedEvent(u, a);
}
void IronSourceManager::OnRewardedAdFailedToDisplayEvent(const AdValue& u, const AdValue& a) {
  IAdManager::OnRewardedAdFailedToDisplayEvent(u, a);
}
void IronSourceManager::OnRewardedAdDisplayedEvent(const AdValue& u, const AdValue& a) {
  IAdManager::OnRewardedAdDisplayedEvent(u, a);
}
void IronSourceManager::OnRewardedAdClickedEvent(const AdValue& u, const AdValue& a) {
  IAdManager::OnRewardedAdClickedEvent(u, a);
}
void IronSourceManager::OnRewardedAdDismissedEvent(const AdValue& u, const AdValue& a) {
  IAdManager::OnRewardedAdDismissedEvent(u, a);
}
void IronSourceManager::OnRewardedAdReceivedRewardEvent(const AdValue& u, const AdValue& a) {
  IAdManager::OnRewardedAdReceivedRewardEvent(u, a);
}

AdSubscription IronSourceManager::AddOnRewardedAdLoadedEventListener(AdEventListener listener, int index) {
  // The event reports changes in both directions, and only a change to available counts as a load.
  // For index 2, true calls the listener with 2 as its second value, and false calls nothing.
  return Subscribe(Context::Current().Get<AdEvents>().rewardedAvailabilityChanged,
                   [listener = std::move(listener), index](bool available) {
                     if (available) listener(std::string(), index);
                   });
}
AdSubscription IronSourceManager::AddOnRewardedAdFailedEventListener(AdEventListener, int) {
  // The service reports no rewarded load failures.
  Log::Info("Can't add listners");
  // The listener is dropped and the caller receives a subscription that is tied to no event.
  return {};
}
// As in the other rewarded listeners, the index is only handed back, not used as a filter.
// Listeners added for slots 0 and 1 both run on one failure, each with its own number.
AdSubscription IronSourceManager::AddOnRewardedAdFailedToDisplayEventListener(AdEventListener listener, int index) {
  return Subscribe(Context::Current().Get<AdEvents>().rewardedShowFailed,
                   [listener = std::move(listener), index](const AdError& e) { listener(e, index); });
}
AdSubscription IronSourceManager::AddOnRewardedAdDisplayedEventListener(AdEventListener listener, int index) {
  return Subscribe(Context::Current().Get<AdEvents>().rewardedOpened,
                   [listener = std::move(listener), index] { listener(std::string(), index); });
}
AdSubscription IronSourceManager::AddOnRewardedAdClickedEventListener(AdEventListener listener, int index) {
  return Subscribe(Context::Current().Get<AdEvents>().rewardedClicked,
                   [listener = std::move(listener), index](const AdPlacement& p) { listener(p, index); });
}
// Listens to the close alone, so an outside listener runs once for a video that is watched to the
// end and closed, unlike the manager's own dismissed handler.
AdSubscription IronSourceManager::AddOnRewardedAdDismissedEventListener(AdEventListener listener, int index) {
  return Subscribe(Context::Current().Get<AdEvents>().rewardedClosed,
                   [listener = std::move(listener), index] { listener(std::string(), index); });
}
AdSubscription IronSourceManager::AddOnRewardedAdReceivedRewardEventListener(AdEventListener listener, int index) {
  return Subscribe(Context::Current().Get<AdEvents>().rewardedRewarded,
                   [listener = std::move(listener), index](const AdPlacement& p) { listener(p, index); });
}

// ------------------------------------------------------------------ banner

void IronSourceManager::ShowBannerAd() {
  if (sdk::AdService* service = Service("the banner display")) service->DisplayBanner();
  Log::Debug("ShowBanner");
}

void IronSourceManager::InitializeBannerAds_() {
  // Subscribed before the load, so a failure reported while LoadBanner is still running gets
  // logged too. The handler captures nothing and needs no Ref.
  Own(Subscribe(Context::Current().Get<AdEvents>().bannerLoadFailed,
                [](const AdError& e) { Log::Info(" [BANNER LOAD ERROR]: " + e.ToString()); }));
  // This only loads the banner and fixes its size and place; putting it on screen is left to
  // ShowBannerAd.
  if (sdk::AdService* service = Service("the banner load"))
    service->LoadBanner(sdk::BannerSize::Banner, sdk::BannerPosition::Bottom);
}

AdSubscription IronSourceManager::AddOnBannerAdLoadedEventListener(AdEventListener listener) {
  return Subscribe(Context::Current().Get<AdEvents>().bannerLoaded, [listener = std::move(listener)] { listener({}, {}); });
}
AdSubscription IronSourceManager::AddOnBannerAdFailedToLoadEventListener(AdEventListener listener) {
  return Subscribe(Context::Current().Get<AdEvents>().bannerLoadFailed,
                   [listener = std::move(listener)](const AdError& e) { listener(e, {}); });
}
// Opened and closed follow the service's screen-presented and screen-dismissed events.
// ShowBannerAd does not call these listeners itself.
AdSubscription IronSourceManager::AddOnBannerAdOpenedEventListener(AdEventListener listener) {
  return Subscribe(Context::Current().Get<AdEvents>().bannerScreenPresented, [listener = std::move(listener)] { listener({}, {}); });
}
AdSubscription IronSourceManager::AddOnBannerAdClosedEventListener(AdEventListener listener) {
  return Subscribe(Context::Current().Get<AdEvents>().bannerScreenDismissed, [listener = std::move(listener)] { listener({}, {}); });
}

}  // namespace wc
