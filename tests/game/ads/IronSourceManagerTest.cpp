// The manager over the scripted service: what it initialises, what it subscribes, how its adapters pass
// events on, the pause notices and the keys; plus the rewarded integration and the cool-down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/ads/AdsComponents.h"
#include "game/ads/InterfaceAdapter.h"
#include "game/ads/InterstitialTimer.h"
#include "game/ads/IronSourceInit.h"
#include "game/ads/IronSourceManager.h"
#include "game/ads/RewardIntegrator.h"
#include "tests/support/sdk/ads/ScriptedAdService.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

using ::testing::ElementsAre;
using sdk::ScriptedAdService;

// The units text is pasted into the scene as raw JSON, so it must be an array in the order
// interstitial id, rewarded list, banner id, with null for an absent entry. The iOS units are left
// empty, so the ids under test come from the Android side. IronSourceInit is listed ahead of the
// manager, and the start-up test expects their calls in that order.
std::string AdScene(const std::string& units) {
  return R"({"objects": [
    {"name": "Init", "components": [{"type": "IronSourceInit"}]},
    {"id": 1, "name": "AdManager", "components": [{"type": "IronSourceManager", "androidAdUnits": )" + units +
         R"(, "iOSAdUnits": [null, [], null]}]},
    {"name": "Adapter", "components": [{"type": "InterfaceAdapter", "_adManager": {"ref": 1}}]},
    {"name": "Timer", "components": [{"type": "InterstitialTimer"}]},
    {"name": "Rewards", "components": [{"type": "RewardIntegrator"}]}]})";
}

// Quarter-second frames add up exactly in binary, which the cool-down test needs to land on its
// limit and not beside it.
EngineOptions QuarterSeconds() {
  EngineOptions o;
  o.virtualFrameSeconds = 0.25f;
  o.fixedDeltaTime = 0.25f;
  return o;
}

class IronSourceManagerTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs. The service has to be installed before
  // Start loads the scene, because the components call it as they start, and old listeners are
  // cleared so that a fired event reaches only this test's objects.
  IronSourceManagerTest() {
    Context::Current().Get<sdk::AdEvents>().Clear();
    Context::Current().Install<sdk::AdService>(service);
    RegisterAdsComponents(Context::Current().Get<ComponentRegistry>());
  }
  // This body runs while the world member is still alive. It takes the service out and drops the
  // listeners before the components behind them are destroyed.
  ~IronSourceManagerTest() override {
    Context::Current().Remove<sdk::AdService>();
    Context::Current().Get<sdk::AdEvents>().Clear();
  }
  // Each test calls this itself instead of relying on SetUp, because the units must be in the
  // scene before the manager starts and they differ from test to test.
  void Start(const std::string& units) {
    world.AddScene("Ads", AdScene(units));
    ASSERT_TRUE(world.Load("Ads"));
    world.Step();
    manager = dynamic_cast<IronSourceManager*>(InterfaceAdapter::Singleton->AdManager());
    ASSERT_NE(manager, nullptr);
  }

  std::shared_ptr<ScriptedAdService> service = std::make_shared<ScriptedAdService>();
  TestWorld world{QuarterSeconds()};
  IronSourceManager* manager = nullptr;
};

TEST_F(IronSourceManagerTest, StartsTheServiceTwiceWithTheirOwnKeysAndNeverLogsThem) {
  Start(R"(["inter", ["reward"], "banner"])");
  // The recorded keys are in call order: the Init component starts the service first and the
  // manager second.
  EXPECT_THAT(service->InitKeys(), ElementsAre(IronSourceInit::APP_KEY, IronSourceManager::APP_KEY));
  EXPECT_NE(IronSourceInit::APP_KEY, IronSourceManager::APP_KEY);
  EXPECT_TRUE(sdk::IsWellFormedAdAppKey(IronSourceManager::APP_KEY));
  EXPECT_TRUE(sdk::IsWellFormedAdAppKey(IronSourceInit::APP_KEY));
  // The list is matched exactly, so an added, dropped or reordered start-up call fails here. The
  // first Init names no formats and the second names all three, with ValidateIntegration called
  // after each stage's set-up has begun and both interstitial loads ahead of the banner's.
  EXPECT_THAT(service->Calls(),
              ElementsAre("SetClientSideCallbacks(true)", "GetAdvertiserId", "ValidateIntegration", "PluginVersion",
                          "Init()", "Init(REWARDED_VIDEO,INTERSTITIAL,BANNER)", "ValidateIntegration",
                          "LoadInterstitial", "LoadInterstitial", "LoadBanner(BANNER,BOTTOM)"));
  // The search is for a substring so that a key embedded in a longer message is found too.
  EXPECT_FALSE(world.log().ContainsSubstring(IronSourceManager::APP_KEY));
  EXPECT_FALSE(world.log().ContainsSubstring(IronSourceInit::APP_KEY));
  EXPECT_TRUE(world.log().Contains("Start IAdManager"));
  EXPECT_TRUE(world.log().Contains("InitializeBannerAds"));
  EXPECT_TRUE(world.log().Contains("ad: AdManager (IronSourceManager)"));
}

TEST_F(IronSourceManagerTest, WithoutAnInterstitialIdNothingIsLoadedButOthersStillListen) {
  Start(R"(["", ["reward"], null])");
  EXPECT_EQ(service->CountOf("Init(REWARDED_VIDEO,INTERSTITIAL,BANNER)"), 1);
  EXPECT_EQ(service->CountOf("LoadInterstitial"), 0);
  int closes = 0;
  // A listener added from outside is subscribed even though no interstitial id is configured. The
  // close event therefore has a receiver, and the absence of a load says something about the
  // manager's own handler only.
  manager->AddOnInterstitialDismissedEventListener([&](const AdValue&, const AdValue&) { ++closes; });
  ScriptedAdService::FireInterstitialClosed();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(service->CountOf("LoadInterstitial"), 0);  // the manager's own handler was never subscribed
}

TEST_F(IronSourceManagerTest, ADismissedInterstitialAsksForTheNextOneAtOnce) {
  Start(R"(["inter", [], null])");
  service->interstitialReady = true;
  // The start-up calls are dropped, so the exact list below covers just this one show and close.
  service->ClearCalls();
  manager->ShowInterstitial([] { FAIL() << "the ad was ready"; });
  EXPECT_TRUE(manager->IsShowingVideoAd());
  ScriptedAdService::FireInterstitialClosed();
  EXPECT_FALSE(manager->IsShowingVideoAd());
  // Readiness is asked once before the show. The load that follows comes from the close event
  // itself, with no frame in between.
  EXPECT_THAT(service->Calls(), ElementsAre("IsInterstitialReady", "ShowInterstitial", "LoadInterstitial"));
}

TEST_F(IronSourceManagerTest, RewardedAvailabilityReachesTheListenerOnlyWhenItBecomesTrue) {
  Start(R"([null, ["reward"], null])");
  std::vector<std::pair<std::string, std::string>> heard;
  // The slot index is tied to the subscription and comes back as the second value, here "2",
  // although the scene configures a single slot. The event's true, false, true gives two entries
  // because the false is filtered out.
  manager->AddOnRewardedAdLoadedEventListener(
      [&](const AdValue& d, const AdValue& a) { heard.emplace_back(AdValueText(d), AdValueText(a)); }, 2);
  ScriptedAdService::FireRewardedAvailabilityChanged(true);
  ScriptedAdService::FireRewardedAvailabilityChanged(false);
  ScriptedAdService::FireRewardedAvailabilityChanged(true);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{{"", "2"}, {"", "2"}}));
  // No listener can be added for a failed rewarded load; the request only leaves a log line, whose
  // text must match this spelling.
  manager->AddOnRewardedAdFailedEventListener([](const AdValue&, const AdValue&) {}, 0);
  EXPECT_TRUE(world.log().Contains("Can't add listners"));
  service->rewardedAvailable = true;
  // The index does not affect readiness: slot 5 does not exist in this scene, yet it answers the
  // same as slot 0.
  EXPECT_EQ(manager->IsRewardedAdReady(5), manager->IsRewardedAdReady(0));
}

TEST_F(IronSourceManagerTest, AWatchedVideoClearsTheFlagOnEndedAndClosedAndTheRewardDoesNotReload) {
  Start(R"([null, ["reward"], null])");
  service->rewardedAvailable = true;
  manager->ShowReward([] {}, {}, 0);
  ASSERT_TRUE(manager->IsShowingVideoAd());
  // The end of the video lowers the flag without waiting for the close. The reward and the close
  // that follow must leave it down.
  ScriptedAdService::FireRewardedEnded();
  EXPECT_FALSE(manager->IsShowingVideoAd());
  ScriptedAdService::FireRewardedRewarded({"DefaultRewardedVideo", "Coins", 100});
  ScriptedAdService::FireRewardedClosed();
  EXPECT_FALSE(manager->IsShowingVideoAd());
}

TEST_F(IronSourceManagerTest, PauseAndResumeReachTheService) {
  Start(R"(["inter", [], null])");
  service->ClearCalls();
  world.engine().NotifyPause(true);
  // A frame runs after each notice, so passing a notice on again every frame would lengthen the
  // exact list below.
  world.Step();
  world.engine().NotifyPause(false);
  world.Step();
  EXPECT_THAT(service->Calls(), ElementsAre("OnApplicationPause(true)", "OnApplicationPause(false)"));
}

TEST_F(IronSourceManagerTest, ABannerLoadFailureIsLogged) {
  Start(R"([null, [], "banner"])");
  ScriptedAdService::FireBannerLoadFailed({509, "No ads to show"});
  EXPECT_TRUE(world.log().Contains(" [BANNER LOAD ERROR]: code: 509, description: No ads to show"));
}

TEST_F(IronSourceManagerTest, EveryBannerLoadDisplaysTheBannerOnceHoweverOftenItWasAskedFor) {
  Start(R"([null, [], "banner"])");
  // Three requests display the banner three times, but they must not leave three load listeners
  // behind. If each call subscribed its own, the single load fired below would display it three
  // times instead of once.
  for (int i = 0; i < 3; ++i) manager->ShowBanner();
  EXPECT_EQ(service->CountOf("DisplayBanner"), 3);  // each call displays it now
  service->ClearCalls();
  ScriptedAdService::FireBannerLoaded();
  EXPECT_EQ(service->CountOf("DisplayBanner"), 1);
  ScriptedAdService::FireBannerLoaded();
  EXPECT_EQ(service->CountOf("DisplayBanner"), 2);
}

TEST_F(IronSourceManagerTest, WithNoVideoTheRewardIsPaidAtOnceAndOnlyOnce) {
  Start(R"([null, ["reward"], null])");
  int paid = 0;
  // The service has no video to offer, so the fallback pays inside this call, before a frame runs.
  // The ten frames that follow would expose a waiting routine that paid a second time.
  RewardIntegrator::Singleton->ShowReward([&] { ++paid; });
  EXPECT_EQ(paid, 1);
  world.Step(10);
  EXPECT_EQ(paid, 1);
}

TEST_F(IronSourceManagerTest, OnlyTheLatestRequestIsPaidOnTheNextFrameAndNeverTwice) {
  Start(R"([null, ["reward"], null])");
  service->rewardedAvailable = true;
  int a = 0, b = 0;
  RewardIntegrator::Singleton->ShowReward([&] { ++a; });
  // The second request replaces the first while the first is still waiting, so the single reward
  // event that follows belongs to b and a is never paid.
  RewardIntegrator::Singleton->ShowReward([&] { ++b; });
  world.Step(3);
  EXPECT_EQ(a + b, 0);
  ScriptedAdService::FireRewardedRewarded({"DefaultRewardedVideo", "Coins", 100});
  EXPECT_EQ(b, 0);  // paid by the routine, not inside the event
  world.Step();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // A repeated reward event finds no request waiting and must change nothing.
  ScriptedAdService::FireRewardedRewarded({"DefaultRewardedVideo", "Coins", 100});
  world.Step(3);
  EXPECT_EQ(b, 1);
}

TEST_F(IronSourceManagerTest, AVideoClosedWithoutARewardPaysNothing) {
  Start(R"([null, ["reward"], null])");
  service->rewardedAvailable = true;
  int paid = 0;
  RewardIntegrator::Singleton->ShowReward([&] { ++paid; });
  ScriptedAdService::FireRewardedClosed();
  // Twenty frames are 5 s of game time, during which the closed request gets no reward and must
  // not pay on the close alone.
  world.Step(20);
  EXPECT_EQ(paid, 0);
}

// Whichever way a request ends, it has paid at most once and nothing is left waiting: a reward the service
// reports later pays nothing.
TEST_F(IronSourceManagerTest, ARequestPaysAtMostOnceAndItsWaitEndsWithIt) {
  // PastLateReward steps half a second beyond the time a closed request still waits for its
  // reward. Frame steps one frame, which stays within that wait.
  enum class Op { Reward, Close, ShowFailed, Frame, PastLateReward };
  struct Case {
    const char* name;
    bool video;
    std::vector<Op> ops;
    int paid;
  };
  // The last two outcomes hinge on timing. A reward reported one frame after the close still pays,
  // while the one fired at the end of the loop for "closed without a reward" arrives after the
  // wait has run out and pays nothing.
  const std::vector<Case> cases = {
      {"no video: the fallback pays", false, {}, 1},
      {"earned, then closed", true, {Op::Reward, Op::Frame, Op::Close}, 1},
      {"closed without a reward", true, {Op::Close, Op::PastLateReward}, 0},
      {"the video could not be shown", true, {Op::ShowFailed, Op::PastLateReward}, 0},
      {"closed, the reward reported just after", true, {Op::Close, Op::Frame, Op::Reward, Op::Frame}, 1},
  };
  Start(R"([null, ["reward"], null])");
  const sdk::AdPlacement placement{"DefaultRewardedVideo", "Coins", 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All the cases share one scene and one integrator. These frames let anything from the
    // previous case finish, so that the routine count taken next is a clean baseline.
    world.Step(3);
    const std::size_t routinesBefore = world.engine().RunningRoutineCount();
    service->rewardedAvailable = c.video;
    int paid = 0;
    RewardIntegrator::Singleton->ShowReward([&] { ++paid; });
    for (Op op : c.ops) {
      switch (op) {
        case Op::Reward: ScriptedAdService::FireRewardedRewarded(placement); break;
        case Op::Close: ScriptedAdService::FireRewardedClosed(); break;
        case Op::ShowFailed: ScriptedAdService::FireRewardedShowFailed({520, "No internet connection"}); break;
        case Op::Frame: world.Step(); break;
        case Op::PastLateReward: world.StepSeconds(RewardIntegrator::LATE_REWARD_SECONDS + 0.5); break;
      }
    }
    world.Step(3);
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(world.engine().RunningRoutineCount(), routinesBefore);  // nothing polls any more
    // A further reward after the case is over detects a callback that was kept. It must add
    // nothing, whether the request had already paid 1 or ended at 0.
    ScriptedAdService::FireRewardedRewarded(placement);
    world.Step(3);
    EXPECT_EQ(paid, c.paid);
  }
}

TEST_F(IronSourceManagerTest, TheCoolDownNeedsStrictlyMoreThanTheInterval) {
  Start(R"(["inter", [], null])");
  InterstitialTimer* timer = InterstitialTimer::Instance();
  ASSERT_NE(timer, nullptr);
  // No remote store here: the built-in 30 s holds. Quarter-second frames keep every time exact.
  timer->StartTimer();
  float started = timer->startedTime;
  // Only the rest of the 30 s is stepped, so time that has already passed since the start is not
  // counted twice. From a fresh start this is 120 frames. At exactly 30 s the answer is still no,
  // and one frame later, at 30.25 s, it is yes.
  world.StepSeconds(30.0 - (Context::Current().Get<Engine>().time() - started));
  ASSERT_FLOAT_EQ(static_cast<float>(Context::Current().Get<Engine>().time()) - started, 30.0f);
  EXPECT_FALSE(timer->CanShow());
  world.Step();
  EXPECT_TRUE(timer->CanShow());
}

}  // namespace
}  // namespace wc::testing
