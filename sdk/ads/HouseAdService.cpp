/*
 * Offers the maker's own games as ads: a load queues timed work, PollEvents runs whatever has come
 * due, and that work raises the events the game listens to. Interstitial and rewarded ads each
 * have a slot that goes from Empty through Loading to Ready, and a show request is refused unless
 * its slot is Ready. A show picks a random game, copies it into onScreenGame_ and gives the screen
 * hooks that bring closing, clicks and the clip's end back here. Banners use loaded and wanted
 * flags instead, so load and display may come in either order. DoInit has to switch a format on
 * before it loads.
 */
#include "sdk/ads/HouseAdService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "sdk/links/LinkOpener.h"

namespace wc::sdk {
namespace {

// NaN and infinity both become 0, because std::clamp would let a NaN through.
double Clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

const AdError kNotInitialised{kErrorNotInitialised, "Init was not called for this ad format"};
const AdError kNoFill{kErrorNoFill, "No ads to show"};
const AdError kNotReady{kErrorNoFill, "Show Fail - no ad is loaded"};
const AdError kAnotherAdOnScreen{kErrorShowFailed, "Show Fail - another ad is on screen"};
const AdError kInjectedShowFailure{kErrorShowFailed, "Show Fail - the ad could not be displayed"};

}  // namespace

HouseAdOptions HouseAdOptions::FromSettings(const Settings& settings) {
  HouseAdOptions o;
  auto latencyMs = settings.GetInt("ads.load_latency_ms");
  o.loadLatencySeconds = static_cast<double>(std::clamp<std::int64_t>(latencyMs, 0, 600000)) / 1000.0;
  o.fillRate = Clamp01(settings.GetDouble("ads.fill_rate"));
  o.showFailRate = Clamp01(settings.GetDouble("ads.show_fail_rate"));
  double delay = settings.GetDouble("ads.close_delay_seconds");
  o.closeDelaySeconds = std::isfinite(delay) ? std::clamp(delay, 0.0, 60.0) : 3.0;
  std::string inventory = settings.GetString("ads.inventory");
  if (IsSafeAssetPath(inventory)) {
    o.inventoryFile = Assets::Path(inventory);
  } else {
    Log::Error("The ad inventory setting is not a path inside the asset folder; the house network has no ads");
  }
  if (settings.IsDefined("engine.random_seed")) {
    auto seed = settings.GetInt("engine.random_seed");
    // A seed of 0 takes a fresh one from the system, so runs differ. With the setting undefined
    // the default of 1 stays, which repeats from run to run.
    o.seed = seed != 0 ? static_cast<std::uint32_t>(seed) : std::random_device{}();
  }
  return o;
}

// The random source is seeded from options_, not from the parameter, which has been moved from by
// then; this relies on options_ being declared before random_.
HouseAdService::HouseAdService(HouseAdOptions options, std::shared_ptr<AdScreen> screen)
    : options_(std::move(options)), random_(options_.seed), screen_(std::move(screen)) {
  if (!options_.inventoryFile.empty()) inventory_ = AdInventory::Load(options_.inventoryFile);
  for (const std::string& problem : inventory_.problems) Log::Warning("Ad inventory: " + problem);
  if (inventory_.games.empty()) Log::Warning("Ad inventory: no game to promote; every ad load will find nothing");
}

HouseAdService::~HouseAdService() {
  // The ads on screen may outlive this service by a moment; their hooks call into it.
  if (screen_) screen_->Detach();
}

bool HouseAdService::Put(const AdScreen::Ad& ad, AdScreen::Hooks hooks, std::string& error) {
  if (!screen_) {
    error = "no screen to show the ad on";
    return false;
  }
  return screen_->Show(ad, std::move(hooks), error);
}

// Without an engine the clock stands at 0: work queued with no delay still runs at the next poll,
// while delayed work waits until there is one.
double HouseAdService::Now() const { return Context::HasInCurrent<Engine>() ? Context::Current().Get<Engine>().unscaledFrameTime() : 0.0; }

void HouseAdService::After(double seconds, std::function<void()> run) {
  pending_.push_back({Now() + std::max(0.0, seconds), order_++, std::move(run)});
}

bool HouseAdService::Roll(double probability) {
  // A certain or impossible outcome draws no number, so changing a rate from 1 to 0.5 also shifts
  // which games a seeded run picks. Otherwise the draw lies in [0, 1).
  if (probability >= 1.0) return true;
  if (probability <= 0.0) return false;
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

void HouseAdService::PollEvents() {
  // Run what is due, in order; work added meanwhile waits for the next frame.
  double now = Now();
  // Due work leaves pending_ before any of it runs, because a callback may call After, and growing
  // pending_ during the walk would invalidate the iterator.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= now + 1e-9) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Pending& p : due) p.run();
}

void HouseAdService::DoInit(std::string_view appKey, const std::vector<AdFormat>& formats, bool withFormats) {
  if (!IsWellFormedAdAppKey(appKey)) {
    Log::Error("Ad service: the application key is not 8 lowercase hexadecimal characters; initialisation refused");
    return;
  }
  // Read before formats_ changes: only the call that first switches rewarded video on starts its
  // load, so a repeated Init cannot start a second chain of loads.
  bool wasRewarded = Enabled(AdFormat::RewardedVideo);
  initialised_ = true;
  // A key alone switches every format on.
  if (withFormats) {
    formats_.insert(formats.begin(), formats.end());
  } else {
    formats_ = {AdFormat::RewardedVideo, AdFormat::Interstitial, AdFormat::Banner};
  }
  if (!wasRewarded && Enabled(AdFormat::RewardedVideo) && rewarded_ == Slot::Empty) StartRewardedLoad(0);
}

void HouseAdService::DoValidateIntegration() {
  std::string formats;
  for (AdFormat f : formats_) formats += (formats.empty() ? "" : ", ") + std::string(AdFormatName(f));
  // Validated again once initialised: only that line, with the formats, is worth the console.
  Log::Write(initialised_ ? LogLevel::Info : LogLevel::Debug,
             "Ad integration: house network, " + std::to_string(inventory_.games.size()) + " promoted games, " +
             std::to_string(inventory_.WithVideo().size()) + " with a clip; " +
             (initialised_ ? "initialised for " + (formats.empty() ? std::string("no format") : formats)
                           : std::string("not initialised yet")));
}

void HouseAdService::DoOnApplicationPause(bool paused) {
  paused_ = paused;
  if (screen_) screen_->SetPaused(paused);
}

// Picks evenly among all games, or among those with a clip; null means none fits. The result
// points into inventory_, so callers copy a game they need to keep.
const PromotedGame* HouseAdService::PickGame(bool needVideo) {
  std::vector<const PromotedGame*> candidates;
  for (const PromotedGame& g : inventory_.games) {
    if (!needVideo || !g.video.empty()) candidates.push_back(&g);
  }
  if (candidates.empty()) return nullptr;
  std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
  return candidates[pick(random_)];
}

// ------------------------------------------------------------------ interstitial

void HouseAdService::DoLoadInterstitial() {
  if (!Enabled(AdFormat::Interstitial)) {
    // Failures are queued instead of raised here, so the game's handler runs from a later poll and
    // not inside its own load call.
    After(0, [] { Raise(&AdEvents::interstitialLoadFailed, kNotInitialised); });
    return;
  }
  switch (interstitial_) {
    case Slot::Loading:
    case Slot::Showing:
      return;  // one load at a time; a second request while one runs is the same request
    case Slot::Ready:
      After(0, [] { Raise(&AdEvents::interstitialReady); });
      return;
    case Slot::Empty:
      interstitial_ = Slot::Loading;
      After(options_.loadLatencySeconds, [this] { FinishInterstitialLoad(); });
      return;
  }
}

void HouseAdService::FinishInterstitialLoad() {
  if (interstitial_ != Slot::Loading) return;
  if (!inventory_.games.empty() && Roll(options_.fillRate)) {
    interstitial_ = Slot::Ready;
    Raise(&AdEvents::interstitialReady);
  } else {
    interstitial_ = Slot::Empty;
    Raise(&AdEvents::interstitialLoadFailed, kNoFill);
  }
}

void HouseAdService::DoShowInterstitial() {
  if (interstitial_ != Slot::Ready) {
    After(0, [] { Raise(&AdEvents::interstitialShowFailed, kNotReady); });
    return;
  }
  // Tested before the slot is emptied, so a request refused because another ad is up leaves the
  // loaded interstitial ready for later.
  if (FullScreenShowing()) {
    After(0, [] { Raise(&AdEvents::interstitialShowFailed, kAnotherAdOnScreen); });
    return;
  }
  // A failed display uses the loaded ad up, as a real network's does.
  interstitial_ = Slot::Empty;
  if (Roll(options_.showFailRate)) {
    After(0, [] { Raise(&AdEvents::interstitialShowFailed, kInjectedShowFailure); });
    return;
  }
  const PromotedGame* game = PickGame(false);
  if (!game) {
    After(0, [] { Raise(&AdEvents::interstitialShowFailed, kNotReady); });
    return;
  }
  // Games with both show the picture and the clip in turn.
  bool useVideo = game->picture.empty() || (!game->video.empty() && interstitialShows_ % 2 == 1);
  // The count is shared by all games and includes shows the screen then refuses. If one game takes
  // count 0 and another count 1, the second opens with its clip, provided it has one.
  ++interstitialShows_;
  onScreenGame_ = *game;
  AdScreen::Hooks hooks;
  hooks.closed = [this] { OnInterstitialClosed(); };
  hooks.clicked = [this] {
    if (onScreenGame_) OpenStore(*onScreenGame_);
  };
  std::string error;
  AdScreen::Ad ad{AdScreen::Kind::Interstitial, *game, useVideo, static_cast<float>(options_.closeDelaySeconds)};
  if (!Put(ad, std::move(hooks), error)) {
    onScreenGame_.reset();
    Log::Warning("Ad service: the interstitial cannot be shown: " + error);
    AdError failure{kErrorShowFailed, "Show Fail - " + error};
    After(0, [failure] { Raise(&AdEvents::interstitialShowFailed, failure); });
    return;
  }
  if (paused_) screen_->SetPaused(true);
}

void HouseAdService::OnInterstitialClosed() {
  // Cleared before the event; otherwise a handler that showed the next ad at once would have that
  // ad's game wiped afterwards.
  onScreenGame_.reset();
  Raise(&AdEvents::interstitialClosed);
}

// ------------------------------------------------------------------ rewarded video

void HouseAdService::StartRewardedLoad(double delay) {
  rewarded_ = Slot::Loading;
  // The latency comes on top of the delay: with the default 0.8 s, a retry ends 3 + 0.8 = 3.8 s
  // after the failed attempt. The slot stays Loading throughout.
  After(delay + options_.loadLatencySeconds, [this] { FinishRewardedLoad(); });
}

void HouseAdService::FinishRewardedLoad() {
  if (rewarded_ != Slot::Loading) return;
  if (!inventory_.WithVideo().empty() && Roll(options_.fillRate)) {
    rewarded_ = Slot::Ready;
    Raise(&AdEvents::rewardedAvailabilityChanged, true);
  } else {
    // The network tells the game nothing about a rewarded video it could not find; it tries again.
    StartRewardedLoad(kRewardedRetrySeconds);
  }
}

void HouseAdService::DoShowRewardedVideo() {
  if (rewarded_ != Slot::Ready) {
    After(0, [] { Raise(&AdEvents::rewardedShowFailed, kNotReady); });
    return;
  }
  if (FullScreenShowing()) {
    After(0, [] { Raise(&AdEvents::rewardedShowFailed, kAnotherAdOnScreen); });
    return;
  }
  // The slot leaves Ready before the event, so a handler asking about availability already gets
  // false. From here both a failed show and a close must reach StartRewardedLoad, or the slot
  // would stay Showing for good.
  rewarded_ = Slot::Showing;
  Raise(&AdEvents::rewardedAvailabilityChanged, false);
  const PromotedGame* game = PickGame(true);
  std::string error = game ? std::string() : std::string("no game has a clip");
  bool shown = false;
  if (game && !Roll(options_.showFailRate)) {
    onScreenGame_ = *game;
    AdScreen::Hooks hooks;
    hooks.closed = [this] { OnRewardedClosed(); };
    hooks.ended = [this] { OnRewardedEnded(); };
    hooks.clicked = [this] {
      if (!onScreenGame_) return;
      Raise(&AdEvents::rewardedClicked, inventory_.rewardedPlacement);
      OpenStore(*onScreenGame_);
    };
    shown = Put({AdScreen::Kind::Rewarded, *game, true, 0}, std::move(hooks), error);
  } else if (game) {
    // This exact text is compared below to keep a simulated failure out of the warnings, so change
    // both places together.
    error = "the ad could not be displayed";
  }
  if (!shown) {
    if (error != "the ad could not be displayed") Log::Warning("Ad service: the rewarded video cannot be shown: " + error);
    onScreenGame_.reset();
    AdError failure{kErrorShowFailed, "Show Fail - " + error};
    After(0, [failure] { Raise(&AdEvents::rewardedShowFailed, failure); });
    // Queued after the failure event, so even with a latency of 0 the game hears of the failure
    // before the next ad is announced.
    StartRewardedLoad(0);
    return;
  }
  if (paused_) screen_->SetPaused(true);
  Raise(&AdEvents::rewardedOpened);
}

// The reward follows the clip's end, not the close, so a player who closes early gets neither of
// these events.
void HouseAdService::OnRewardedEnded() {
  Raise(&AdEvents::rewardedEnded);
  Raise(&AdEvents::rewardedRewarded, inventory_.rewardedPlacement);
}

void HouseAdService::OnRewardedClosed() {
  onScreenGame_.reset();
  // The slot is still Showing while the handlers run, so a show request made from one of them
  // fails as not ready; the next load starts afterwards.
  Raise(&AdEvents::rewardedClosed);
  StartRewardedLoad(0);
}

// ------------------------------------------------------------------ banner

void HouseAdService::DoLoadBanner(BannerSize, BannerPosition) {
  // The house banner always sits at the bottom, sized to the screen's width.
  if (!Enabled(AdFormat::Banner)) {
    After(0, [] { Raise(&AdEvents::bannerLoadFailed, kNotInitialised); });
    return;
  }
  if (bannerLoading_) return;
  bannerLoading_ = true;
  After(options_.loadLatencySeconds, [this] { FinishBannerLoad(); });
}

void HouseAdService::FinishBannerLoad() {
  bannerLoading_ = false;
  const PromotedGame* game = inventory_.games.empty() || !Roll(options_.fillRate) ? nullptr : PickGame(false);
  // A load that finds nothing leaves bannerGame_ and bannerLoaded_ alone, so a banner loaded
  // earlier can still be displayed.
  if (!game) {
    Raise(&AdEvents::bannerLoadFailed, kNoFill);
    return;
  }
  bannerGame_ = *game;
  bannerLoaded_ = true;
  if (bannerWanted_) ShowBannerNow();
  Raise(&AdEvents::bannerLoaded);
}

void HouseAdService::DoDisplayBanner() {
  bannerWanted_ = true;
  if (bannerLoaded_) ShowBannerNow();
}

void HouseAdService::ShowBannerNow() {
  if (!bannerGame_) return;
  // The old banner goes first so that two don't lie on top of each other. If the new one then
  // fails, the place stays empty and only the log tells.
  if (screen_) screen_->Dismiss(AdScreen::Place::Banner);
  std::string error;
  if (!Put({AdScreen::Kind::Banner, *bannerGame_, false, 0}, AdScreen::Hooks{}, error)) {
    Log::Warning("Ad service: the banner cannot be shown: " + error);
  }
}

void HouseAdService::OpenStore(const PromotedGame& game) { Context::Current().Get<links::LinkOpener>().OpenURL(game.store); }

std::shared_ptr<HouseAdService> CreateHouseAdService(const Settings& settings, std::shared_ptr<AdScreen> screen) {
  return std::make_shared<HouseAdService>(HouseAdOptions::FromSettings(settings), std::move(screen));
}

}  // namespace wc::sdk
