#pragma once
// The ad mediation service the game shows its advertisements through: initialisation, the three formats
// (interstitial, rewarded video, banner) and their events. The app installs the service in use in the
// context (found with FindShared<sdk::AdService>()); the real one is the house-ad network (HouseAdService.h),
// tests use ScriptedAdService (tests/support/sdk/ads).
//
// Events are subscriber lists in the context (Get<sdk::AdEvents>()) that exist before any service is made or
// initialised, so listeners may subscribe at any time. Every event is raised on the main thread. Every call
// and every event is written to the trace as an "ads" record. Application keys are secrets: no service
// writes one to a log line, the trace or an error record.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"

namespace wc {
class Settings;
}

namespace wc::sdk {

// The error record the service reports with failures.
struct AdError {
  int code = 0;
  std::string description;
  std::string ToString() const;  // "code: 509, description: No ads to show"
  bool operator==(const AdError&) const = default;
};

// The placement record of a rewarded video.
struct AdPlacement {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;
  std::string ToString() const;
  bool operator==(const AdPlacement&) const = default;
};

enum class AdFormat { RewardedVideo, Interstitial, Banner };
std::string_view AdFormatName(AdFormat format);

enum class BannerSize { Banner, Large, Rectangle, Smart };  // Banner is the standard 320 x 50
enum class BannerPosition { Top, Bottom };

// Error codes the house network reports.
inline constexpr int kErrorNotInitialised = 508;
inline constexpr int kErrorNoFill = 509;
inline constexpr int kErrorShowFailed = 510;
inline constexpr int kErrorLoadFailed = 520;

// One event of the service: its subscribers, and the name its "ads" trace records give it.
template <class... Args>
class AdEvent : public Event<Args...> {
 public:
  explicit AdEvent(const char* traceName) : traceName_(traceName) {}
  const char* traceName() const { return traceName_; }

 private:
  const char* traceName_;
};

struct AdEvents {
  using CreatedOnFirstUse = void;
  // Drops every subscriber (tests start from a clean slate).
  void Clear();

  // Interstitial
  AdEvent<> interstitialReady{"interstitial_ready"};
  AdEvent<const AdError&> interstitialLoadFailed{"interstitial_load_failed"};
  AdEvent<const AdError&> interstitialShowFailed{"interstitial_show_failed"};
  AdEvent<> interstitialClosed{"interstitial_closed"};
  // Rewarded video
  AdEvent<> rewardedOpened{"rewarded_opened"};
  AdEvent<> rewardedClosed{"rewarded_closed"};
  AdEvent<> rewardedEnded{"rewarded_ended"};
  AdEvent<const AdPlacement&> rewardedRewarded{"rewarded_rewarded"};
  AdEvent<const AdError&> rewardedShowFailed{"rewarded_show_failed"};
  AdEvent<const AdPlacement&> rewardedClicked{"rewarded_clicked"};
  AdEvent<bool> rewardedAvailabilityChanged{"rewarded_availability_changed"};
  // Banner
  AdEvent<> bannerLoaded{"banner_loaded"};
  AdEvent<const AdError&> bannerLoadFailed{"banner_load_failed"};
  AdEvent<> bannerScreenPresented{"banner_screen_presented"};
  AdEvent<> bannerScreenDismissed{"banner_screen_dismissed"};
};

class AdService {
 public:
  virtual ~AdService() = default;

  // Each call is traced, then handed to the implementation. Main thread only.
  void Init(std::string_view appKey, const std::vector<AdFormat>& formats);
  void Init(std::string_view appKey);
  void ValidateIntegration();
  void SetClientSideCallbacks(bool enabled);
  std::string GetAdvertiserId();
  std::string PluginVersion();
  void OnApplicationPause(bool paused);
  void LoadInterstitial();
  bool IsInterstitialReady();
  void ShowInterstitial();
  bool IsRewardedVideoAvailable();
  void ShowRewardedVideo();
  void LoadBanner(BannerSize size, BannerPosition position);
  void DisplayBanner();

 protected:
  virtual void DoInit(std::string_view appKey, const std::vector<AdFormat>& formats, bool withFormats) = 0;
  virtual void DoValidateIntegration() = 0;
  virtual void DoSetClientSideCallbacks(bool enabled) = 0;
  virtual std::string DoGetAdvertiserId() = 0;
  virtual std::string DoPluginVersion() = 0;
  virtual void DoOnApplicationPause(bool paused) = 0;
  virtual void DoLoadInterstitial() = 0;
  virtual bool DoIsInterstitialReady() = 0;
  virtual void DoShowInterstitial() = 0;
  virtual bool DoIsRewardedVideoAvailable() = 0;
  virtual void DoShowRewardedVideo() = 0;
  virtual void DoLoadBanner(BannerSize size, BannerPosition position) = 0;
  virtual void DoDisplayBanner() = 0;

  // Raises one of the context's AdEvents with its trace record (the event's name and its argument).
  // Implementations call it on the main thread: Raise(&AdEvents::interstitialLoadFailed, error).
  template <class... Args, class... Values>
  static void Raise(AdEvent<Args...> AdEvents::*event, const Values&... values) {
    const AdEvent<Args...>& raised = Context::Current().Get<AdEvents>().*event;
    TraceEvent(raised.traceName(), values...);
    raised.Invoke(values...);
  }

 private:
  static void TraceEvent(std::string_view event);
  static void TraceEvent(std::string_view event, const AdError& error);
  static void TraceEvent(std::string_view event, const AdPlacement& placement);
  static void TraceEvent(std::string_view event, bool value);
};

// Application keys of this service: 8 lowercase hexadecimal characters.
bool IsWellFormedAdAppKey(std::string_view appKey);

// Declares the ads.* settings: load latency, fill rate, failure injection, close delay, inventory.
void DefineAdsSettings(Settings& settings);

}  // namespace wc::sdk
