// The house-ad network on its screen, on the virtual clock: latency, fill and failure injection, the overlays on
// the UI (above everything, blocking input, the close delay), and the rewarded video's events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/house/HouseAdOverlay.h"
#include "game/ads/house/HouseAdScreen.h"
#include "sdk/ads/HouseAdService.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

using ::testing::ElementsAre;

// The fixture's times are whole numbers of these frames: the default load latency of 0.5 s is two
// and the close delay of 2 s is eight.
EngineOptions QuarterSeconds() {
  EngineOptions o;
  o.virtualFrameSeconds = 0.25f;
  o.fixedDeltaTime = 0.25f;
  return o;
}

// Whether the clip decoder's module is in the process.
bool ClipDecoderLoaded() {
  // dl_iterate_phdr visits the loaded modules, stops at the first callback result that is not zero
  // and returns it. The result is therefore 1 once a module path contains the prefix and 0 after a
  // full pass without a match.
  return dl_iterate_phdr(
             [](dl_phdr_info* info, std::size_t, void*) {
               return info->dlpi_name && std::strstr(info->dlpi_name, "libwc_video_") ? 1 : 0;
             },
             nullptr) != 0;
}

// The ad events are written into one list of short strings in the order they fire, so a test can
// compare whole sequences across event types. The overlays are inspected through the screen object
// that the service also draws on.
class HouseAdServiceTest : public ::testing::Test {
 protected:
  HouseAdServiceTest() {
    Context::Current().Get<sdk::AdEvents>().Clear();
    ui::RegisterUiComponents(Context::Current().Get<ComponentRegistry>());
    Context::Current().Get<ui::UiSystem>().Reset();
    ui::PointerInput::Clear();
    Context::Current().Get<ui::UiSystem>().SetScreenSize(540, 960);
    // The lambdas capture this fixture, so they must not outlive it; the destructor clears the
    // events for that reason. They are added before any service exists, so events fired while it
    // starts are recorded too.
    auto& e = Context::Current().Get<sdk::AdEvents>();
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
    // The order matters. The engine was handed the service by reference, so its registrations go
    // first, then the service, and then the listeners that point into this fixture.
    modules.clear();
    service.reset();
    Context::Current().Get<sdk::AdEvents>().Clear();
    Context::Current().Get<ui::UiSystem>().Reset();
    ui::PointerInput::Clear();
  }

  // The rates are used at their ends: 0 or 1 settles the outcome whatever the random numbers are,
  // and the fixed seed keeps the rest repeatable. A test may call this again for a new service,
  // but it has to clear modules first, because the engine still refers to the old one.
  void Make(double fill = 1.0, double showFail = 0.0, double latency = 0.5) {
    sdk::HouseAdOptions o;
    o.loadLatencySeconds = latency;
    o.fillRate = fill;
    o.showFailRate = showFail;
    o.closeDelaySeconds = 2.0;
    o.inventoryFile = Assets::Path("ads/inventory.json");
    o.seed = 3;
    screen = std::make_shared<HouseAdScreen>();
    service = std::make_shared<sdk::HouseAdService>(o, screen);
    // The service needs a module so that its latency and delays advance with the world's frames.
    // The UI module lays out and handles the overlays in its own phase.
    modules.push_back(world.engine().AddModule(ModulePhase::Services, *service));
    modules.push_back(world.engine().AddModule(ModulePhase::Ui, uiModule));
    // PlayArea fills the game's canvas, so it is the name TopAt reports wherever no ad is in the
    // way.
    world.AddScene("Game", R"({"objects": [{"name": "GameCanvas", "components": [{"type": "Canvas", "sortingOrder": 5}],
      "children": [{"name": "PlayArea", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [0, 0, 1, 1]}]}]}]})");
    ASSERT_TRUE(world.Load("Game"));
    world.Step();
  }
  // Rewarded videos start loading from here on without a request. Tests find one available after
  // the latency, whereas interstitials and banners have to be loaded explicitly.
  void InitAll() { service->Init("7f3a9b2e", {sdk::AdFormat::RewardedVideo, sdk::AdFormat::Interstitial, sdk::AdFormat::Banner}); }
  // A shown overlay's element in screen pixels, as laid out for the current screen.
  static ui::Rect ScreenRect(HouseAdOverlay& ad, std::string_view path) {
    Transform* t = ad.transform().Find(path);
    if (!t) ADD_FAILURE() << "no " << path << " on the ad";
    // A missing element is recorded as a failure and yields an empty rectangle, so the test goes
    // on and reports its other elements without touching a null pointer.
    if (!t) return {};
    auto* rt = t->gameObject().GetComponent<ui::RectTransform>();
    // The layout is brought up to date first, since the corners would otherwise still belong to
    // the previous screen size.
    rt->LayoutChain();
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // Corners 0 and 2 are opposite each other, so their difference is the size: (10, 20) and (110,
    // 70) give a rectangle at 10, 20 that is 100 wide and 50 high.
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
  }
  std::string TopAt(Vector2 p) {
    // The layout runs before the hit test so that overlays added or removed since the last frame
    // are taken into account.
    Context::Current().Get<ui::UiSystem>().Layout(false);
    auto hit = Context::Current().Get<ui::UiSystem>().Raycast(p);
    return hit.isValid() ? hit.gameObject->name : std::string("nothing");
  }
  // The press and release are given as a screen position, the element's centre, and not sent to
  // the object. A disabled button therefore behaves as it would under a finger. The step at the
  // end is the frame that handles the tap, so time moves on by 0.25 s.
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

  TestWorld world{QuarterSeconds()};
  ui::UiModule uiModule;
  std::shared_ptr<HouseAdScreen> screen;
  std::shared_ptr<sdk::HouseAdService> service;
  std::vector<Registration> modules;
  std::vector<std::string> events;
};

TEST_F(HouseAdServiceTest, AnInterstitialIsReadyAfterTheLatencyAndASecondRequestIsTheSameLoad) {
  Make();
  InitAll();
  service->LoadInterstitial();
  service->LoadInterstitial();
  // After one frame, 0.25 s, the latency of 0.5 s has not passed. The next half second ends at
  // 0.75 s, and the two requests must have produced a single ready event.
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
  // A fill rate of 0 fails at the load, so nothing is ever shown. A fill rate of 1 with a show
  // failure rate of 1 loads and then fails at the show, which gives the two events in that order.
  for (const Case& c : {Case{0.0, 0.0, {"load_failed 509"}}, Case{1.0, 1.0, {"ready", "show_failed 510"}}}) {
    events.clear();
    Make(c.fill, c.showFail);
    InitAll();
    service->LoadInterstitial();
    world.StepSeconds(1);
    if (service->IsInterstitialReady()) service->ShowInterstitial();
    world.Step();
    std::vector<std::string> interstitial;
    // InitAll also starts the rewarded side, whose events land in the same list and are left out
    // here. The test is for the prefix "r_" at position 0, so "ready" is kept although it begins
    // with the same letter.
    for (auto& e : events)
      if (e.rfind("r_", 0) != 0 && e != "banner_loaded") interstitial.push_back(e);
    EXPECT_EQ(interstitial, c.expected);
    EXPECT_EQ(screen->FullScreen(), nullptr);
    // The next round's Make replaces the service, so the engine has to let go of this one before
    // that happens.
    modules.clear();
  }
}

TEST_F(HouseAdServiceTest, AnInterstitialCoversEverythingAndClosesOnceAfterItsDelay) {
  Make();
  InitAll();
  service->LoadInterstitial();
  world.StepSeconds(1);
  EXPECT_EQ(TopAt({270, 480}), "PlayArea");
  service->ShowInterstitial();
  world.Step();
  HouseAdOverlay* ad = screen->FullScreen();
  ASSERT_NE(ad, nullptr);
  EXPECT_NE(TopAt({270, 100}), "PlayArea");  // the backdrop takes the pointer everywhere
  EXPECT_NE(TopAt({20, 20}), "PlayArea");
  ui::Button* close = ad->closeButton();
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->interactable());
  // The tap comes 0.25 s after the show, well inside the 2 s delay, and must be ignored.
  Tap(close->gameObject());
  EXPECT_NE(screen->FullScreen(), nullptr);  // not yet
  // With the frame after the show and the frame of the early tap, 2.75 s have passed by now, which
  // is beyond the delay.
  world.StepSeconds(2.25);
  EXPECT_TRUE(close->interactable());
  GameObject& closeObject = close->gameObject();
  Tap(closeObject);
  world.Step();
  EXPECT_EQ(screen->FullScreen(), nullptr);
  EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 1);
  // A shown ad is used up; another show needs another load.
  EXPECT_FALSE(service->IsInterstitialReady());
  EXPECT_EQ(TopAt({270, 480}), "PlayArea");
}

// What the display is told to draw, frame by frame: which scene is in, and whether the UI covers the whole
// screen with an opaque untextured quad (only the ad's backdrop does in these scenes).
struct DrawnFrames final : EngineModule {
  struct Frame {
    std::string scene;
    bool covered;
  };
  void Present() override {
    const ui::UiDrawList& list = Context::Current().Get<ui::UiSystem>().drawList();
    // A quad counts only if it alone spans the screen: untextured, fully opaque, with its first
    // corner at or before the origin and its third at or beyond the screen size, for example (0,
    // 0) to (540, 960). Several quads that cover the screen between them do not count.
    bool covered = std::any_of(list.quads.begin(), list.quads.end(), [&](const ui::UiQuad& q) {
      return q.texture.source == ui::UiTextureSource::None && q.v[0].color.a >= 1.0f && q.v[0].position.x <= 0 &&
             q.v[0].position.y <= 0 && q.v[2].position.x >= list.screenSize.x && q.v[2].position.y >= list.screenSize.y;
    });
    // Scene name and cover are stored as a pair for the same frame, so the test can tell whether
    // the ad went away before or after the scene changed.
    frames.push_back({SceneManager::GetActiveScene().name(), covered});
  }
  std::vector<Frame> frames;
};

TEST_F(HouseAdServiceTest, ClosingAnInterstitialThatLeadsToTheNextSceneShowsNoFrameOfTheOldOne) {
  const char* kSmallCanvas = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"name": "Mark", "components": [{"type": "RectTransform", "sizeDelta": [80, 80]},
      {"type": "Image", "color": [1, 0, 0, 1]}]}]}]})";
  world.AddScene("Result", kSmallCanvas);
  world.AddScene("Title", kSmallCanvas);
  Make();
  SceneManager::LoadScene("Result");
  InitAll();
  // The game goes on to its next scene as soon as the interstitial closes.
  Context::Current().Get<sdk::AdEvents>().interstitialClosed += [] { SceneManager::LoadScene("Title"); };
  service->LoadInterstitial();
  world.StepSeconds(1);
  DrawnFrames drawn;
  // Recording starts together with the show, so the list holds no frame from before the ad, and
  // each frame of the old scene in it must be covered.
  modules.push_back(world.engine().AddModule(ModulePhase::Render, drawn));
  service->ShowInterstitial();
  world.StepSeconds(2.25);
  HouseAdOverlay* ad = screen->FullScreen();
  ASSERT_NE(ad, nullptr);
  ASSERT_TRUE(ad->closeEnabled());
  // This is the index of the frame that handles the tap. With 2.25 s stepped it would be 9 when
  // one frame is recorded per step, so the new scene may appear at index 10 at the earliest.
  std::size_t closedAt = drawn.frames.size();
  Tap(ad->closeButton()->gameObject());
  world.Step(2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 1);

  ASSERT_GT(drawn.frames.size(), closedAt + 1);
  // The list's size stands for "not found". The later check that firstTitle is below it proves
  // that the new scene was drawn at all.
  std::size_t firstTitle = drawn.frames.size();
  for (std::size_t i = 0; i < drawn.frames.size(); ++i) {
    if (drawn.frames[i].scene == "Title") {
      firstTitle = std::min(firstTitle, i);
    } else {
      EXPECT_EQ(drawn.frames[i].scene, "Result");
      EXPECT_TRUE(drawn.frames[i].covered) << "frame " << i << " shows the result scene; the close came at " << closedAt;
    }
  }
  ASSERT_LT(firstTitle, drawn.frames.size());
  EXPECT_GT(firstTitle, closedAt);  // the frame of the close itself still shows the ad
  EXPECT_FALSE(drawn.frames[firstTitle].covered);  // and the new scene's first frame is the scene
  EXPECT_EQ(screen->FullScreen(), nullptr);
}

TEST_F(HouseAdServiceTest, TheCreativeFitsUnderTheTopBarAndBesideTheCardOnEveryScreenShape) {
  struct Size {
    int width, height;
  };
  Make();
  InitAll();
  world.StepSeconds(1);
  for (bool rewarded : {false, true}) {
    if (rewarded) {
      ASSERT_TRUE(service->IsRewardedVideoAvailable());
      service->ShowRewardedVideo();
    } else {
      service->LoadInterstitial();
      world.StepSeconds(1);
      service->ShowInterstitial();
    }
    world.Step();
    HouseAdOverlay* ad = screen->FullScreen();
    ASSERT_NE(ad, nullptr);
    // The same open overlay is resized through the four shapes, from a narrow phone to a wide
    // screen, so it has to lay itself out again and not just start out right.
    for (Size size : {Size{300, 960}, Size{540, 960}, Size{960, 540}, Size{1280, 720}}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (rewarded ? " rewarded" : " interstitial"));
      Context::Current().Get<ui::UiSystem>().SetScreenSize(size.width, size.height);
      world.Step();
      ui::Rect screenRect{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
      // Half a pixel of tolerance absorbs rounding in the layout.
      auto inside = [&](const ui::Rect& r) {
        return r.xMin() >= screenRect.xMin() - 0.5f && r.yMin() >= -0.5f && r.xMax() <= screenRect.xMax() + 0.5f &&
               r.yMax() <= screenRect.yMax() + 0.5f;
      };
      // Two rectangles are apart if one ends before the other begins on either axis. Shared edges
      // count as apart: spans of 0 to 100 and 100 to 150 pass, while 0 to 100 and 90 to 150 fail
      // unless the other axis separates them.
      auto apart = [](const ui::Rect& a, const ui::Rect& b) {
        return a.xMax() <= b.xMin() + 0.5f || b.xMax() <= a.xMin() + 0.5f || a.yMax() <= b.yMin() + 0.5f ||
               b.yMax() <= a.yMin() + 0.5f;
      };
      ui::Rect creative = ScreenRect(*ad, "Backdrop/Creative");
      EXPECT_GT(creative.width * creative.height, 0.1f * size.width * size.height);  // a wide clip on a narrow phone: 14 %
      std::vector<std::string> others = {"Backdrop/AdBadge", "Backdrop/AdCloseButton", "Backdrop/Card/Name",
                                         "Backdrop/Card/Tagline", "Backdrop/Card/AdInstallButton"};
      // The countdown is looked up only for a rewarded video, because a missing element counts as
      // a failure.
      if (rewarded) others.push_back("Backdrop/Countdown");
      EXPECT_TRUE(inside(creative));
      for (const std::string& other : others) {
        ui::Rect r = ScreenRect(*ad, other);
        EXPECT_TRUE(inside(r)) << other;
        EXPECT_TRUE(apart(creative, r)) << other << " overlaps the creative";
      }
      EXPECT_TRUE(apart(ScreenRect(*ad, "Backdrop/AdCloseButton"), ScreenRect(*ad, "Backdrop/Card/AdInstallButton")));
    }
    // The size goes back to the fixture's before the tap, so the second kind of ad starts from the
    // same screen as the first.
    Context::Current().Get<ui::UiSystem>().SetScreenSize(540, 960);
    world.StepSeconds(rewarded ? 3.5 : 2.5);  // a rewarded clip plays through; an interstitial's close starts working
    Tap(ad->closeButton()->gameObject());
    world.Step();
    ASSERT_EQ(screen->FullScreen(), nullptr);
  }
}

TEST_F(HouseAdServiceTest, ReadyAdsLeaveTheClipDecoderUnloadedUntilOneShowsItsClip) {
  // The check covers the whole process, so it means something only while no clip has been opened
  // in it; after that the question cannot be answered and the test steps aside.
  if (ClipDecoderLoaded()) GTEST_SKIP() << "an earlier test in this process opened a clip";
  Make();
  InitAll();
  service->LoadInterstitial();
  world.StepSeconds(1);
  ASSERT_TRUE(service->IsRewardedVideoAvailable());
  ASSERT_TRUE(service->IsInterstitialReady());
  // Another second passes with both ads ready, so a decoder loaded late, in a frame after the ads
  // became ready, would be noticed as well.
  world.StepSeconds(1);
  EXPECT_FALSE(ClipDecoderLoaded());
  service->ShowRewardedVideo();
  // No frame is stepped after the show: the overlay, its video and the decoder must be there when
  // the call returns.
  ASSERT_NE(screen->FullScreen(), nullptr);
  ASSERT_NE(screen->FullScreen()->video(), nullptr);
  EXPECT_TRUE(ClipDecoderLoaded());
}

TEST_F(HouseAdServiceTest, ARewardedVideoPaysOnlyWhenPlayedThrough) {
  Make();
  InitAll();
  world.StepSeconds(1);
  ASSERT_TRUE(service->IsRewardedVideoAvailable());
  events.clear();
  service->ShowRewardedVideo();
  HouseAdOverlay* ad = screen->FullScreen();
  ASSERT_NE(ad, nullptr);
  ASSERT_NE(ad->video(), nullptr);
  // Unlike an interstitial's, this close button works at once. The price of leaving early is in
  // the expected list, which has neither "r_ended" nor "r_rewarded".
  Tap(ad->closeButton()->gameObject());  // closing early
  EXPECT_THAT(events, ElementsAre("r_unavailable", "r_opened", "r_closed"));

  // The next video loads by itself after the close, so one second covers the latency without a
  // load call.
  world.StepSeconds(1);
  ASSERT_TRUE(service->IsRewardedVideoAvailable());
  events.clear();
  service->ShowRewardedVideo();
  world.StepSeconds(3.5);  // the clips run 3 s
  ad = screen->FullScreen();
  ASSERT_NE(ad, nullptr);
  EXPECT_TRUE(ad->finished());
  // A finished video stays on the screen until it is closed. The end and the reward must already
  // have been reported by then, ahead of "r_closed".
  Tap(ad->closeButton()->gameObject());
  EXPECT_THAT(events, ElementsAre("r_unavailable", "r_opened", "r_ended", "r_rewarded Coins", "r_closed"));
}

TEST_F(HouseAdServiceTest, TheBannerSitsAtTheBottomAndLetsThePointerThrough) {
  Make();
  InitAll();
  service->LoadBanner(sdk::BannerSize::Banner, sdk::BannerPosition::Bottom);
  // The display is requested while the load is still running, so the service has to remember it
  // and put the banner up once the latency has passed.
  service->DisplayBanner();
  world.StepSeconds(1);
  ASSERT_NE(screen->Banner(), nullptr);
  EXPECT_THAT(events, ::testing::Contains("banner_loaded"));
  // The hit test must find the game and not the banner, so that play along that edge goes on while
  // the banner is shown.
  EXPECT_EQ(TopAt({270, 10}), "PlayArea");
}

TEST_F(HouseAdServiceTest, AMalformedKeyIsRefusedWithoutBeingLogged) {
  Make();
  service->Init("NOT-A-KEY-123");
  EXPECT_FALSE(service->IsInitialised());
  EXPECT_FALSE(world.log().ContainsSubstring("NOT-A-KEY-123"));
  service->LoadInterstitial();
  // One frame is shorter than the 0.5 s latency, so the refusal must not wait for it. The code 508
  // also tells a service that never started from one with no ad to offer, which reports 509.
  world.Step();
  EXPECT_THAT(events, ElementsAre("load_failed 508"));
}

}  // namespace
}  // namespace wc::testing
