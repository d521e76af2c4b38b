/*
 * Records the service's traffic in the trace and leaves the work to the implementation behind the
 * Do methods. A public call is recorded first and then forwarded, except that the two readiness
 * queries run first, because their record carries the answer. In the other direction, the
 * implementation's Raise picks a TraceEvent overload by the event's argument and then invokes the
 * subscribers. The application key check and the ads settings are defined here too.
 */
#include "sdk/ads/AdService.h"

#include <cstdint>

#include "engine/core/Settings.h"
#include "engine/core/Trace.h"

namespace wc::sdk {
namespace {

// Writes the call's name alone; methods whose record also holds an argument or a result call
// Trace::Record themselves.
void TraceCall(std::string_view call) { Trace::Record("ads", {{"call", std::string(call)}}); }

}  // namespace

std::string AdError::ToString() const {
  return "code: " + std::to_string(code) + ", description: " + description;
}

// The default inventory placement gives: placement name: DefaultRewardedVideo, reward name: Coins,
// reward amount: 100.
std::string AdPlacement::ToString() const {
  return "placement name: " + placementName + ", reward name: " + rewardName +
         ", reward amount: " + std::to_string(rewardAmount);
}

std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::RewardedVideo: return "REWARDED_VIDEO";
    case AdFormat::Interstitial: return "INTERSTITIAL";
    case AdFormat::Banner: return "BANNER";
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new format is not handled.
  return "UNKNOWN";
}

void AdEvents::Clear() {
  // Listener ids keep counting, so a subscription withdrawn after a clear cannot hit a newer listener.
  interstitialReady.RemoveAllListeners();
  // The list is kept by hand: an event added to AdEvents needs its own line here, or its listeners
  // survive a clear.
  interstitialLoadFailed.RemoveAllListeners();
  interstitialShowFailed.RemoveAllListeners();
  interstitialClosed.RemoveAllListeners();
  rewardedOpened.RemoveAllListeners();
  rewardedClosed.RemoveAllListeners();
  rewardedEnded.RemoveAllListeners();
  rewardedRewarded.RemoveAllListeners();
  rewardedShowFailed.RemoveAllListeners();
  rewardedClicked.RemoveAllListeners();
  rewardedAvailabilityChanged.RemoveAllListeners();
  bannerLoaded.RemoveAllListeners();
  bannerLoadFailed.RemoveAllListeners();
  bannerScreenPresented.RemoveAllListeners();
  bannerScreenDismissed.RemoveAllListeners();
}

void AdService::Init(std::string_view appKey, const std::vector<AdFormat>& formats) {
  std::string names;
  for (AdFormat f : formats) {
    // Gives REWARDED_VIDEO,BANNER for those two formats and an empty text for an empty list.
    if (!names.empty()) names += ',';
    names += AdFormatName(f);
  }
  // The key stays out of the record: only the formats are written.
  Trace::Record("ads", {{"call", std::string("Init")}, {"formats", names}});
  DoInit(appKey, formats, true);
}

void AdService::Init(std::string_view appKey) {
  TraceCall("Init");
  // The false tells the implementation that no formats were named, which sets this call apart from
  // one given an empty list.
  DoInit(appKey, {}, false);
}

void AdService::ValidateIntegration() {
  TraceCall("ValidateIntegration");
  DoValidateIntegration();
}

void AdService::SetClientSideCallbacks(bool enabled) {
  Trace::Record("ads", {{"call", std::string("SetClientSideCallbacks")}, {"value", enabled}});
  DoSetClientSideCallbacks(enabled);
}

std::string AdService::GetAdvertiserId() {
  TraceCall("GetAdvertiserId");
  return DoGetAdvertiserId();
}

std::string AdService::PluginVersion() {
  TraceCall("PluginVersion");
  return DoPluginVersion();
}

void AdService::OnApplicationPause(bool paused) {
  Trace::Record("ads", {{"call", std::string("OnApplicationPause")}, {"value", paused}});
  DoOnApplicationPause(paused);
}

void AdService::LoadInterstitial() {
  TraceCall("LoadInterstitial");
  DoLoadInterstitial();
}

bool AdService::IsInterstitialReady() {
  bool ready = DoIsInterstitialReady();
  Trace::Record("ads", {{"call", std::string("IsInterstitialReady")}, {"result", ready}});
  return ready;
}

void AdService::ShowInterstitial() {
  TraceCall("ShowInterstitial");
  DoShowInterstitial();
}

bool AdService::IsRewardedVideoAvailable() {
  bool available = DoIsRewardedVideoAvailable();
  Trace::Record("ads", {{"call", std::string("IsRewardedVideoAvailable")}, {"result", available}});
  return available;
}

void AdService::ShowRewardedVideo() {
  TraceCall("ShowRewardedVideo");
  DoShowRewardedVideo();
}

void AdService::LoadBanner(BannerSize size, BannerPosition position) {
  // The size is traced by its enumerator's number, Banner 0 to Smart 3, so reordering the enum
  // changes what the records mean.
  Trace::Record("ads", {{"call", std::string("LoadBanner")},
                        {"size", std::int64_t{static_cast<int>(size)}},
                        {"position", std::string(position == BannerPosition::Top ? "top" : "bottom")}});
  DoLoadBanner(size, position);
}

void AdService::DisplayBanner() {
  TraceCall("DisplayBanner");
  DoDisplayBanner();
}

// Raise chooses among these by argument type. An event with another kind of argument needs its own
// overload; an int would otherwise convert to bool and be traced as true or false.
void AdService::TraceEvent(std::string_view event) { Trace::Record("ads", {{"event", std::string(event)}}); }
void AdService::TraceEvent(std::string_view event, const AdError& error) {
  Trace::Record("ads", {{"event", std::string(event)}, {"error", error.ToString()}});
}
void AdService::TraceEvent(std::string_view event, const AdPlacement& placement) {
  Trace::Record("ads", {{"event", std::string(event)}, {"placement", placement.ToString()}});
}
void AdService::TraceEvent(std::string_view event, bool value) {
  Trace::Record("ads", {{"event", std::string(event)}, {"value", value}});
}

// Uppercase hexadecimal letters are refused, as is any length other than 8.
bool IsWellFormedAdAppKey(std::string_view appKey) {
  if (appKey.size() != 8) return false;
  for (char c : appKey) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void DefineAdsSettings(Settings& settings) {
  settings.Define("ads.load_latency_ms", std::int64_t{800}, "Milliseconds an ad takes to load (game time)",
                  Settings::Range{0, 600000});
  // At these defaults every load finds an ad and no show is made to fail; other rates exercise the
  // failure events.
  settings.Define("ads.fill_rate", 1.0, "Share of ad loads that find an ad, 0 to 1", Settings::Range{0, 1});
  settings.Define("ads.show_fail_rate", 0.0, "Share of ad shows that fail to display, 0 to 1", Settings::Range{0, 1});
  settings.Define("ads.close_delay_seconds", 3.0, "Seconds before an interstitial's close button works",
                  Settings::Range{0, 60});
  settings.Define("ads.inventory", std::string("ads/inventory.json"),
                  "House-ad inventory, a file below the asset folder");
}

}  // namespace wc::sdk
