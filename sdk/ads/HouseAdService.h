#pragma once
// The real ad service of this machine: a house-ad network that promotes the maker's other games from its
// inventory (assets/ads/inventory.json). It is an engine module: loads finish after the configured latency
// on the game clock, and every event is raised at the start of a frame (PollEvents) on the main thread,
// except "closed", which follows the player's press of the close button directly.
//
// Interstitials load on request; a rewarded video loads by itself once the service is initialised and again
// after each show (availability events tell the game); a banner loads on request and shows when displayed.
// Each load finds an ad with the probability ads.fill_rate; each show fails to display with the probability
// ads.show_fail_rate; the random source is seeded, so runs replay.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "sdk/ads/AdInventory.h"
#include "sdk/ads/AdService.h"

namespace wc::sdk {

class HouseAdOverlay;

struct HouseAdOptions {
  double loadLatencySeconds = 0.8;
  double fillRate = 1.0;
  double showFailRate = 0.0;
  double closeDelaySeconds = 3.0;
  std::filesystem::path inventoryFile;  // empty: no inventory, every load finds nothing
  std::uint32_t seed = 1;

  // From the ads.* settings (values out of range are clamped) and engine.random_seed when defined.
  static HouseAdOptions FromSettings(const Settings& settings);
};

class HouseAdService final : public AdService, public EngineModule {
 public:
  // Seconds between the network's own attempts to find a rewarded video after it found none.
  static constexpr double kRewardedRetrySeconds = 3.0;
  static constexpr const char* kVersion = "house-ads 1.0";
  // Devices that limit ad tracking report this identifier; the house network tracks nobody.
  static constexpr const char* kAdvertiserId = "00000000-0000-0000-0000-000000000000";

  explicit HouseAdService(HouseAdOptions options);
  ~HouseAdService() override;

  void PollEvents() override;

  const AdInventory& inventory() const { return inventory_; }
  const HouseAdOptions& options() const { return options_; }
  bool IsInitialised() const { return initialised_; }
  // The interstitial or rewarded video on screen, or null.
  HouseAdOverlay* FullScreenAd() const;
  HouseAdOverlay* Banner() const;

 protected:
  void DoInit(std::string_view appKey, const std::vector<AdFormat>& formats, bool withFormats) override;
  void DoValidateIntegration() override;
  void DoSetClientSideCallbacks(bool enabled) override { clientSideCallbacks_ = enabled; }
  std::string DoGetAdvertiserId() override { return kAdvertiserId; }
  std::string DoPluginVersion() override { return kVersion; }
  void DoOnApplicationPause(bool paused) override;
  void DoLoadInterstitial() override;
  bool DoIsInterstitialReady() override { return interstitial_ == Slot::Ready; }
  void DoShowInterstitial() override;
  bool DoIsRewardedVideoAvailable() override { return rewarded_ == Slot::Ready; }
  void DoShowRewardedVideo() override;
  void DoLoadBanner(BannerSize size, BannerPosition position) override;
  void DoDisplayBanner() override;

 private:
  enum class Slot { Empty, Loading, Ready, Showing };
  struct Pending {
    double due;
    std::uint64_t order;
    std::function<void()> run;
  };

  double Now() const;
  void After(double seconds, std::function<void()> run);
  bool Roll(double probability);
  bool Enabled(AdFormat format) const { return initialised_ && formats_.count(format) > 0; }
  const PromotedGame* PickGame(bool needVideo);

  void FinishInterstitialLoad();
  void StartRewardedLoad(double delay);
  void FinishRewardedLoad();
  void FinishBannerLoad();
  void ShowBannerNow();
  void OnInterstitialClosed();
  void OnRewardedEnded();
  void OnRewardedClosed();
  void OpenStore(const PromotedGame& game);

  HouseAdOptions options_;
  AdInventory inventory_;
  std::mt19937 random_;
  std::vector<Pending> pending_;
  std::uint64_t order_ = 0;

  bool initialised_ = false;
  bool clientSideCallbacks_ = false;
  bool paused_ = false;
  std::set<AdFormat> formats_;
  Slot interstitial_ = Slot::Empty;
  Slot rewarded_ = Slot::Empty;
  bool bannerLoading_ = false;
  bool bannerLoaded_ = false;
  bool bannerWanted_ = false;
  int interstitialShows_ = 0;
  std::optional<PromotedGame> bannerGame_;
  std::optional<PromotedGame> onScreenGame_;
  Ref<HouseAdOverlay> fullScreen_;
  Ref<HouseAdOverlay> banner_;
};

// The house network configured from the settings, its inventory read from the asset folder.
std::shared_ptr<HouseAdService> CreateHouseAdService(const Settings& settings);

}  // namespace wc::sdk
