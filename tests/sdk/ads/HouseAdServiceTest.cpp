// The house-ad network on the virtual clock: latency, fill and failure injection, the overlays on the UI
// (above everything, blocking input, the close delay), the rewarded video's events, and the inventory rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>

#include "engine/core/Assets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "sdk/ads/AdInventory.h"
#include "sdk/ads/HouseAdOverlay.h"
#include "sdk/ads/HouseAdService.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

using ::testing::ElementsAre;
using sdk::HouseAdOverlay;

// Whether the clip decoder's module is in the process.
bool ClipDecoderLoaded() {
  // dl_iterate_phdr stops at the first callback that returns non-zero and hands that value back,
  // so the result is true as soon as one loaded module has this text in its path. The name can be
  // null, hence the test before strstr.
  return dl_iterate_phdr(
             [](dl_phdr_info* info, std::size_t, void*) {
               return info->dlpi_name && std::strstr(info->dlpi_name, "libwc_video_") ? 1 : 0;
             },
             nullptr) != 0;
}

// Four frames make one second. A quarter is exact in binary, so adding up frames brings no
// rounding error into the latency and delay checks.
EngineOptions QuarterSeconds() {
  EngineOptions o;
  o.virtualFrameSeconds = 0.25f;
  o.fixedDeltaTime = 0.25f;
  return o;
}

// Runs the service in a small world and records the ad events as short texts, in the order they
// arrive. The event hub, the UI system and the pointer state outlive a fixture, so both the
// constructor and the destructor reset them. A test must call Make first, since the service does
// not exist before that.
class HouseAdServiceTest : public ::testing::Test {
 protected:
  HouseAdServiceTest() {
    sdk::AdEvents::Global().Clear();
    ui::RegisterUiComponents(Context::Current().Get<ComponentRegistry>());
    Context::Current().Get<ui::UiSystem>().Reset();
    ui::PointerInput::Clear();
    Context::Current().Get<ui::UiSystem>().SetScreenSize(540, 960);
    auto& e = sdk::AdEvents::Global();
    e.interstitialReady += [this] { events.push_back("ready"); };
    e.interstitialLoadFailed += [this](const sdk::AdError& err) { events.push_back("load_failed " + std::to_string(err.code)); };
    e.interstitialShowFailed += [this](const sdk::AdError& err) { events.push_back("show_failed " + std::to_string(err.code)); };
    e.interstitialClosed += [this] { events.push_back("closed"); };
    e.rewardedOpened += [this] { events.push_back("r_opened"); };
    e.rewardedEnded += [this] { events.push_back("r_ended"); };
    e.rewardedRewarded += [this](const sdk::AdPlacement& p) { events.push_back("r_rewarded " + p.rewardName); };
    e.rewardedClosed += [this] { events.push_back("r_closed"); };
    e.rewardedAvailabilityChanged += [this](bool a) { events.push_back(a ? "r_available" : "r_unavailable"); };
    e.bannerLoaded += [this] { events.push_back("banner_loaded"); };
  }
  ~HouseAdServiceTest() override {
    // The registrations go before the service, because the engine works with the service object
    // itself and must let go of it before it is freed.
    modules.clear();
    service.reset();
    // The subscribers captured this fixture, so they must be removed before it is gone.
    sdk::AdEvents::Global().Clear();
    Context::Current().Get<ui::UiSystem>().Reset();
    ui::PointerInput::Clear();
  }

  // The defaults fill every request, fail no show and take 0.5 s, which is two frames, to load.
  void Make(double fill = 1.0, double showFail = 0.0, double latency = 0.5) {
    sdk::HouseAdOptions o;
    o.loadLatencySeconds = latency;
    o.fillRate = fill;
    o.showFailRate = showFail;
    o.closeDelaySeconds = 2.0;
    o.inventoryFile = Assets::Path("ads/inventory.json");
    o.seed = 3;
    service = std::make_shared<sdk::HouseAdService>(o);
    modules.push_back(world.engine().AddModule(ModulePhase::Services, *service));
    modules.push_back(world.engine().AddModule(ModulePhase::Ui, uiModule));
    // PlayArea stretches over the whole screen and stands for the game under the ads. When TopAt
    // returns its name, no ad takes the pointer at that point.
    world.AddScene("Game", R"({"objects": [{"name": "GameCanvas", "components": [{"type": "Canvas", "sortingOrder": 5}],
      "children": [{"name": "PlayArea", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [0, 0, 1, 1]}]}]}]})");
    // A failure here returns from Make only, and the calling test carries on.
    ASSERT_TRUE(world.Load("Game"));
    world.Step();
  }
  void InitAll() { service->Init("7f3a9b2e", {sdk::AdFormat::RewardedVideo, sdk::AdFormat::Interstitial, sdk::AdFormat::Banner}); }
  // Names the object a pointer at p would hit. The layout runs first, so that the raycast sees
  // current rectangles even when something changed since the last frame.
  std::string TopAt(Vector2 p) {
    Context::Current().Get<ui::UiSystem>().Layout(false);
    auto hit = Context::Current().Get<ui::UiSystem>().Raycast(p);
    return hit.isValid() ? hit.gameObject->name : std::string("nothing");
  }
  // Presses and releases at the middle of the object. Corners 0 and 2 are diagonal, so their
  // average is the centre: (100, 200) and (140, 260) give (120, 230). The step that handles the
  // tap also moves the clock on by 0.25 s, which counts towards any delay under test.
  void Tap(GameObject& o) {
    auto* rt = o.GetComponent<ui::RectTransform>();
    rt->LayoutChain();
    Vector3 c[4];
    rt->GetWorldCorners(c);
    Vector2 p{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    ui::PointerInput::Down(0, p);
    ui::PointerInput::Up(0, p);
    world.Step();
  }

  // Declared first and so destroyed last: the members below go away while the engine still exists.
  TestWorld world{QuarterSeconds()};
  ui::UiModule uiModule;
  std::shared_ptr<sdk::HouseAdService> service;
  std::vector<Registration> modules;
  std::vector<std::string> events;
};

TEST_F(HouseAdServiceTest, AnInterstitialIsReadyAfterTheLatencyAndASecondRequestIsTheSameLoad) {
  Make();
  InitAll();
  service->LoadInterstitial();
  service->LoadInterstitial();
  // One frame is 0.25 s, short of the 0.5 s latency. The two frames after the check bring the
  // total to 0.75 s, and the single "ready" shows that both requests shared one load.
  world.Step();
  EXPECT_FALSE(service->IsInterstitialReady());
  world.StepSeconds(0.5);
  EXPECT_TRUE(service->IsInterstitialReady());
  EXPECT_EQ(std::count(events.begin(), events.end(), "ready"), 1);
}

TEST_F(HouseAdServiceTest, FillAndFailureInjectionReachEveryPath) {
  struct Case {
    double fill, showFail;
    std::vector<std::string> expected;
  };
  // A fill rate of 0 fails at the load with 509. A fill rate of 1 with a show failure rate of 1
  // loads, then fails at the show with 510.
  for (const Case& c : {Case{0.0, 0.0, {"load_failed 509"}}, Case{1.0, 1.0, {"ready", "show_failed 510"}}}) {
    events.clear();
    Make(c.fill, c.showFail);
    InitAll();
    service->LoadInterstitial();
    world.StepSeconds(1);
    if (service->IsInterstitialReady()) service->ShowInterstitial();
    world.Step();
    std::vector<std::string> interstitial;
    // InitAll also starts the rewarded and banner formats, so their events are filtered out before
    // the exact comparison.
    for (auto& e : events)
      if (e.rfind("r_", 0) != 0 && e != "banner_loaded") interstitial.push_back(e);
    EXPECT_EQ(interstitial, c.expected);
    EXPECT_EQ(service->FullScreenAd(), nullptr);
    // Takes this service off the engine before the next Make replaces it and frees the old one.
    modules.clear();
  }
}

TEST_F(HouseAdServiceTest, AnInterstitialCoversEverythingAndClosesOnceAfterItsDelay) {
  Make();
  InitAll();
  service->LoadInterstitial();
  world.StepSeconds(1);
  // The same point reaches the game before the show and again after the close, which ties the
  // change in between to the overlay.
  EXPECT_EQ(TopAt({270, 480}), "PlayArea");
  service->ShowInterstitial();
  world.Step();
  HouseAdOverlay* ad = service->FullScreenAd();
  ASSERT_NE(ad, nullptr);
  EXPECT_NE(TopAt({270, 100}), "PlayArea");  // the backdrop takes the pointer everywhere
  EXPECT_NE(TopAt({20, 20}), "PlayArea");
  ui::Button* close = ad->closeButton();
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->interactable());
  // The button exists from the start but ignores taps until the 2 s close delay has passed.
  Tap(close->gameObject());
  EXPECT_NE(service->FullScreenAd(), nullptr);  // not yet
  // With the step after the show and the one inside Tap, the ad has now been up for 0.25 + 0.25 +
  // 2.25 = 2.75 s.
  world.StepSeconds(2.25);
  EXPECT_TRUE(close->interactable());
  GameObject& closeObject = close->gameObject();
  Tap(closeObject);
  world.Step();
  EXPECT_EQ(service->FullScreenAd(), nullptr);
  EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 1);
  // Showing uses the ad up, and another needs a new load request.
  EXPECT_FALSE(service->IsInterstitialReady());
  EXPECT_EQ(TopAt({270, 480}), "PlayArea");
}

TEST_F(HouseAdServiceTest, ReadyAdsLeaveTheClipDecoderUnloadedUntilOneShowsItsClip) {
  if (ClipDecoderLoaded()) GTEST_SKIP() << "an earlier test in this process opened a clip";
  Make();
  InitAll();
  service->LoadInterstitial();
  world.StepSeconds(1);
  ASSERT_TRUE(service->IsRewardedVideoAvailable());
  ASSERT_TRUE(service->IsInterstitialReady());
  // Another second with both ads waiting would expose a decoder that is opened ahead of time.
  world.StepSeconds(1);
  EXPECT_FALSE(ClipDecoderLoaded());
  service->ShowRewardedVideo();
  // No frame runs between the show and these checks: the overlay, its clip and the decoder must be
  // there when the call returns.
  ASSERT_NE(service->FullScreenAd(), nullptr);
  ASSERT_NE(service->FullScreenAd()->video(), nullptr);
  EXPECT_TRUE(ClipDecoderLoaded());
}

TEST_F(HouseAdServiceTest, ARewardedVideoPaysOnlyWhenPlayedThrough) {
  Make();
  InitAll();
  // Nothing asks for a rewarded video: once initialised with that format, the service loads one by
  // itself.
  world.StepSeconds(1);
  ASSERT_TRUE(service->IsRewardedVideoAvailable());
  // Drops the load's own events, so that the exact list below begins with the show.
  events.clear();
  service->ShowRewardedVideo();
  HouseAdOverlay* ad = service->FullScreenAd();
  ASSERT_NE(ad, nullptr);
  ASSERT_NE(ad->video(), nullptr);
  // No waiting is needed here: unlike the interstitial's, this close button takes a tap straight
  // away. The list then has neither "r_ended" nor "r_rewarded".
  Tap(ad->closeButton()->gameObject());  // closing early
  EXPECT_THAT(events, ElementsAre("r_unavailable", "r_opened", "r_closed"));

  // The next video also loads by itself after the close, within this second.
  world.StepSeconds(1);
  ASSERT_TRUE(service->IsRewardedVideoAvailable());
  events.clear();
  service->ShowRewardedVideo();
  // The overlay stays up after its clip has ended, until it is tapped.
  world.StepSeconds(3.5);  // the clips run 3 s
  ad = service->FullScreenAd();
  ASSERT_NE(ad, nullptr);
  EXPECT_TRUE(ad->finished());
  Tap(ad->closeButton()->gameObject());
  // The reward is reported before the close, so a listener knows the outcome by the time
  // "r_closed" arrives.
  EXPECT_THAT(events, ElementsAre("r_unavailable", "r_opened", "r_ended", "r_rewarded Coins", "r_closed"));
}

TEST_F(HouseAdServiceTest, TheBannerSitsAtTheBottomAndLetsThePointerThrough) {
  Make();
  InitAll();
  service->LoadBanner(sdk::BannerSize::Banner, sdk::BannerPosition::Bottom);
  // Called before the load has finished, so the service must remember the request and show the
  // banner once it arrives.
  service->DisplayBanner();
  world.StepSeconds(1);
  ASSERT_NE(service->Banner(), nullptr);
  EXPECT_THAT(events, ::testing::Contains("banner_loaded"));
  // This point lies 10 units from the bottom edge, where the banner sits, yet the hit is still the
  // game.
  EXPECT_EQ(TopAt({270, 10}), "PlayArea");
}

TEST_F(HouseAdServiceTest, AMalformedKeyIsRefusedWithoutBeingLogged) {
  Make();
  service->Init("NOT-A-KEY-123");
  EXPECT_FALSE(service->IsInitialised());
  EXPECT_FALSE(world.log().ContainsSubstring("NOT-A-KEY-123"));
  service->LoadInterstitial();
  world.Step();
  // A single 0.25 s step is enough, so the refusal does not wait for the 0.5 s load latency. The
  // exact match also shows that no other format reported anything.
  EXPECT_THAT(events, ElementsAre("load_failed 508"));
}

TEST(AdInventory, BadEntriesAreDroppedWithAReasonAndGoodOnesKept) {
  auto inv = sdk::AdInventory::Parse(R"J({"games": [
    {"name": "Good", "store": "https://example.org/good", "picture": "ads/good.png"},
    {"name": "Escapes", "store": "https://example.org/x", "picture": "../../etc/passwd"},
    {"name": "Absolute", "store": "https://example.org/x", "video": "/tmp/x.webm"},
    {"name": "Scheme", "store": "javascript:alert(1)", "picture": "ads/x.png"},
    {"name": "", "store": "https://example.org/x", "picture": "ads/x.png"},
    {"name": "Nothing to show", "store": "https://example.org/x"},
    {"name": 7, "store": "https://example.org/x", "picture": "ads/x.png"},
    "not an object"],
    "rewardedPlacement": {"placementName": "P", "rewardName": "Gems", "rewardAmount": -5}})J");
  ASSERT_EQ(inv.games.size(), 1u);
  EXPECT_EQ(inv.games[0].name, "Good");
  // Seven rejected games plus the rejected placement.
  EXPECT_EQ(inv.problems.size(), 8u);
  EXPECT_EQ(inv.rewardedPlacement.rewardName, "Coins");  // the malformed placement is not taken
  // None of these may throw: the caller gets an empty list and at least one reason.
  for (const char* text : {"", "[]", "{\"games\": 3}", "\xff\xfe garbage"}) {
    auto bad = sdk::AdInventory::Parse(text);
    EXPECT_TRUE(bad.games.empty());
    EXPECT_FALSE(bad.problems.empty());
  }
}

TEST(AdInventory, TheShippedInventoryPromotesThreeGamesWithClipsAndPictures) {
  auto inv = sdk::AdInventory::Load(Assets::Path("ads/inventory.json"));
  EXPECT_TRUE(inv.problems.empty());
  ASSERT_EQ(inv.games.size(), 3u);
  for (auto& g : inv.games) {
    // All three paths are required for each shipped game, although the parser accepts an entry
    // with only a picture, as "Good" above shows.
    EXPECT_TRUE(std::filesystem::exists(Assets::Path(g.picture))) << g.picture;
    EXPECT_TRUE(std::filesystem::exists(Assets::Path(g.video))) << g.video;
    EXPECT_TRUE(std::filesystem::exists(Assets::Path(g.icon))) << g.icon;
  }
}

}  // namespace
}  // namespace wc::testing
