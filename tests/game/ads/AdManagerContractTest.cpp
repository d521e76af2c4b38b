// The contract's own flows, over a manager whose service calls are counted: configuration checks, the
// not-ready fallbacks, the showing flag and the retries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/ads/AdUnits.h"
#include "game/ads/AdsComponents.h"
#include "game/ads/IAdManager.h"
#include "game/ads/InterfaceAdapter.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

using ::testing::ElementsAre;

// The service side of the contract is reduced to counters and recorded arguments, so the flows
// inherited from the base run as they are and the tests look at what they asked for. The listener
// methods return empty subscriptions and no event arrives by itself, which is why the tests call
// the On...Event handlers directly.
class CountingAdManager : public IAdManager {
 public:
  // The component has no scene fields. The tests set units and ready on the live instance after
  // the scene has loaded.
  static void Fields(FieldTable<CountingAdManager>&) {}
  AdUnits units;
  bool ready = false;
  // Counts questions about the interstitial only; IsRewardedAdReady answers from the same ready
  // flag without counting.
  int readyQuestions = 0;
  // One counter serves interstitials, rewarded videos and banners, so a test using it should
  // exercise a single kind of ad.
  int shows = 0;
  std::vector<double> interstitialLoads;  // game time of each
  // The two LoadRewardedAd_ overloads are recorded apart, so a test can tell whether the contract
  // asked by id text or by slot index.
  std::vector<std::string> rewardedLoadsByText;
  std::vector<int> rewardedLoadsByIndex;

  // Both platforms answer with the same units, so the outcome does not depend on which one the
  // base consults.
  const AdUnits& AndroidAdUnits() const override { return units; }
  const AdUnits& IOSAdUnits() const override { return units; }
  void Initialize() override {}
  bool IsInterstitialReady() override {
    ++readyQuestions;
    return ready;
  }
  void ShowInterstitial_() override { ++shows; }
  void InitializeInterstitialAds_() override {}
  // The load is stamped with engine time rather than merely counted, because the retry test
  // measures the delay between a failure and its load.
  void LoadInterstitial_() override { interstitialLoads.push_back(Context::Current().Get<Engine>().time()); }
  AdSubscription AddOnInterstitialLoadedEventListener(AdEventListener) override { return {}; }
  AdSubscription AddOnInterstitialFailedEventListener(AdEventListener) override { return {}; }
  AdSubscription AddOnInterstitialFailedToDisplayEventListener(AdEventListener) override { return {}; }
  AdSubscription AddOnInterstitialDismissedEventListener(AdEventListener) override { return {}; }
  void InitializeRewardedAds_() override {}
  void LoadRewardedAd_(int index) override { rewardedLoadsByIndex.push_back(index); }
  void LoadRewardedAd_(const std::string& id) override { rewardedLoadsByText.push_back(id); }
  bool IsRewardedAdReady(int) override { return ready; }
  void ShowRewardedAd(int) override { ++shows; }
  AdSubscription AddOnRewardedAdLoadedEventListener(AdEventListener, int) override { return {}; }
  AdSubscription AddOnRewardedAdFailedEventListener(AdEventListener, int) override { return {}; }
  AdSubscription AddOnRewardedAdFailedToDisplayEventListener(AdEventListener, int) override { return {}; }
  AdSubscription AddOnRewardedAdDisplayedEventListener(AdEventListener, int) override { return {}; }
  AdSubscription AddOnRewardedAdClickedEventListener(AdEventListener, int) override { return {}; }
  AdSubscription AddOnRewardedAdDismissedEventListener(AdEventListener, int) override { return {}; }
  AdSubscription AddOnRewardedAdReceivedRewardEventListener(AdEventListener, int) override { return {}; }
  void ShowBannerAd() override { ++shows; }
  void InitializeBannerAds_() override {}
  AdSubscription AddOnBannerAdLoadedEventListener(AdEventListener) override { return {}; }
  AdSubscription AddOnBannerAdFailedToLoadEventListener(AdEventListener) override { return {}; }
  AdSubscription AddOnBannerAdOpenedEventListener(AdEventListener) override { return {}; }
  AdSubscription AddOnBannerAdClosedEventListener(AdEventListener) override { return {}; }

  bool showing() const { return IsShowingVideoAd_; }
};

// A quarter second has an exact binary value, so frame times add up without rounding: 3.0 s is
// exactly 12 frames. The retry test compares times for equality and relies on this.
EngineOptions QuarterSeconds() {
  EngineOptions o;
  o.virtualFrameSeconds = 0.25f;
  o.fixedDeltaTime = 0.25f;
  return o;
}

class AdManagerContractTest : public ::testing::Test {
 protected:
  // Both registrations must come before the load, because the scene names its components by these
  // type strings.
  void SetUp() override {
    Context::Current().Get<ComponentRegistry>().Register<CountingAdManager>("CountingAdManager");
    RegisterAdsComponents(Context::Current().Get<ComponentRegistry>());
    world.AddScene("Ads", R"({"objects": [
      {"id": 1, "name": "AdManager", "components": [{"type": "CountingAdManager"}]},
      {"name": "Adapter", "components": [{"type": "InterfaceAdapter", "_adManager": {"ref": 1}}]}]})");
    ASSERT_TRUE(world.Load("Ads"));
    world.Step();
    // The manager is fetched through the adapter, which also checks the scene reference to id 1.
    // The cast gives null if the adapter holds another type, and the assertion then keeps the test
    // body from running.
    manager = dynamic_cast<CountingAdManager*>(InterfaceAdapter::Singleton->AdManager());
    ASSERT_NE(manager, nullptr);
  }
  TestWorld world{QuarterSeconds()};
  CountingAdManager* manager = nullptr;
};

TEST(AdUnits, ConfiguredMeansPresentAndNotEmpty) {
  // The arguments cover both ways of being unconfigured: the interstitial id is present but empty,
  // the banner id is absent. In the rewarded list slot 0 holds an id, slot 1 is empty, and the
  // indices 2 and -1 fall outside the list; they must answer false rather than read out of range.
  AdUnits empty("", std::vector<std::optional<std::string>>{"r0", ""}, std::nullopt);
  EXPECT_FALSE(empty.HasInterstitial());
  EXPECT_FALSE(empty.HasBanner());
  struct Case {
    int index;
    bool has;
  };
  for (Case c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{-1, false}}) {
    EXPECT_EQ(empty.HasRewared(c.index), c.has) << c.index;
    EXPECT_EQ(empty.Rewarded(c.index).has_value(), c.has) << c.index;
  }
  // A missing rewarded list reads as an empty one, so callers can loop over Rewards() without
  // checking for it first.
  AdUnits noList(std::string("i"), std::nullopt, std::string("b"));
  EXPECT_TRUE(noList.Rewards().empty());
  EXPECT_FALSE(noList.HasRewared(0));
  EXPECT_TRUE(noList.HasInterstitial() && noList.HasBanner());
}

TEST_F(AdManagerContractTest, AnEmptyInterstitialIdRunsTheFallbackWithoutAskingTheService) {
  manager->units = AdUnits(std::string(""), std::nullopt, std::nullopt);
  // The service would say yes, so only the configuration check can be what sends this call to the
  // fallback.
  manager->ready = true;
  int fallbacks = 0, debug = 0;
  manager->ShowInterstitial([&] { ++fallbacks; }, [&] { ++debug; });
  EXPECT_EQ(fallbacks, 1);
  EXPECT_EQ(debug, 0);
  EXPECT_EQ(manager->readyQuestions, 0);
  EXPECT_EQ(manager->shows, 0);
  EXPECT_FALSE(manager->IsShowingVideoAd());
}

TEST_F(AdManagerContractTest, AReadyInterstitialIsShownAndRaisesTheFlag) {
  manager->units = AdUnits(std::string("inter"), std::nullopt, std::nullopt);
  manager->ready = true;
  int fallbacks = 0;
  manager->ShowInterstitial([&] { ++fallbacks; });
  EXPECT_EQ(fallbacks, 0);
  EXPECT_EQ(manager->shows, 1);
  EXPECT_TRUE(manager->IsShowingVideoAd());
  manager->OnInterstitialDismissedEvent({}, {});
  EXPECT_FALSE(manager->IsShowingVideoAd());
  EXPECT_EQ(manager->interstitialLoads.size(), 1u);  // the next one is asked for at once
}

TEST_F(AdManagerContractTest, ARewardNotReadyRunsTheFallbackAndLeavesTheFlagDown) {
  // The slot has an id and ready keeps its default of false, so readiness and not configuration
  // decides this case.
  manager->units = AdUnits(std::nullopt, std::vector<std::optional<std::string>>{"r0"}, std::nullopt);
  int fallbacks = 0;
  manager->ShowReward([&] { ++fallbacks; }, {}, 0);
  EXPECT_EQ(fallbacks, 1);
  EXPECT_FALSE(manager->IsShowingVideoAd());
  EXPECT_EQ(manager->shows, 0);
}

TEST_F(AdManagerContractTest, EachLoadFailureRetriesThreeSecondsLater) {
  manager->units = AdUnits(std::string("inter"), std::nullopt, std::nullopt);
  std::vector<double> failures;
  // With the first failure at time t the load must come at t + 3, on the last of the 12 frames
  // stepped. One more second passes, so the next failure is at t + 4 and its load at t + 7, then t
  // + 8 and t + 11. Measuring from the latest failure shows that the delay starts afresh and does
  // not grow.
  for (int i = 0; i < 3; ++i) {
    failures.push_back(Context::Current().Get<Engine>().time());
    manager->OnInterstitialFailedEvent(sdk::AdError{509, "No ads to show"}, {});
    world.StepSeconds(3.0);
    ASSERT_EQ(manager->interstitialLoads.size(), static_cast<std::size_t>(i + 1));
    EXPECT_DOUBLE_EQ(manager->interstitialLoads.back(), failures.back() + 3.0);
    world.StepSeconds(1.0);
  }
  world.StepSeconds(10);
  EXPECT_EQ(manager->interstitialLoads.size(), 3u);  // no retry without a failure
}

// The service reports two failures before the retry ran (two requests for one ad, say): one retry, not
// two chains that would each go on retrying.
TEST_F(AdManagerContractTest, FailuresBeforeTheRetryRanShareOneRetry) {
  manager->units = AdUnits(std::string("inter"), std::nullopt, std::nullopt);
  manager->OnInterstitialFailedEvent(sdk::AdError{509, "No ads to show"}, {});
  // The second failure comes at t + 0.25. Stepping 3.5 s ends at t + 3.75, late enough for a
  // second retry due at t + 3.25 to have run too, so a count of one proves that the failures share
  // a retry.
  world.Step();
  manager->OnInterstitialFailedEvent(sdk::AdError{509, "No ads to show"}, {});
  world.StepSeconds(3.5);
  EXPECT_EQ(manager->interstitialLoads.size(), 1u);
  manager->OnInterstitialFailedEvent(sdk::AdError{509, "No ads to show"}, {});  // the retry failed too
  // Once a retry has run, a new failure must be able to schedule another. A pending mark that was
  // never cleared would leave the count at one here.
  world.StepSeconds(3.5);
  EXPECT_EQ(manager->interstitialLoads.size(), 2u);
}

TEST_F(AdManagerContractTest, DismissedThenRewardedLeavesTheFlagDownWithOneReload) {
  manager->units = AdUnits(std::nullopt, std::vector<std::optional<std::string>>{"r0"}, std::nullopt);
  manager->ready = true;
  manager->ShowReward([] {}, {}, 0);
  ASSERT_TRUE(manager->IsShowingVideoAd());
  // The two events arrive back to back with no frame between them, as the end of a watched video
  // can deliver them. Neither order of handling may raise the flag again.
  manager->OnRewardedAdDismissedEvent(std::string(), {});
  manager->OnRewardedAdReceivedRewardEvent(sdk::AdPlacement{"p", "Coins", 100}, {});
  EXPECT_FALSE(manager->IsShowingVideoAd());
  EXPECT_TRUE(manager->rewardedLoadsByText.empty());  // never inside the handler
  // Two frames pass, so a second reload queued one frame behind the first would show up in the
  // list as well.
  world.Step(2);
  EXPECT_THAT(manager->rewardedLoadsByText, ElementsAre(""));
}

TEST_F(AdManagerContractTest, TheRewardedListLoadsOnlyConfiguredSlots) {
  // Slots 1 and 2 are empty and absent, so only 0 and 3 load. The recorded numbers are positions
  // in the configured list, not positions among the usable ids: "d" is 3, not 1.
  manager->units = AdUnits(std::nullopt, std::vector<std::optional<std::string>>{"a", "", std::nullopt, "d"}, std::nullopt);
  manager->InitializeRewardedAds();
  EXPECT_THAT(manager->rewardedLoadsByIndex, ElementsAre(0, 3));
}

TEST_F(AdManagerContractTest, BannerStartUpLogsOnlyWhenABannerIsConfigured) {
  // The unconfigured call has to come first. The log keeps its lines, so after the configured call
  // the absence check could no longer hold.
  manager->InitializeBannerAds();
  EXPECT_FALSE(world.log().Contains("InitializeBannerAds"));
  manager->units = AdUnits(std::nullopt, std::nullopt, std::string("banner"));
  manager->InitializeBannerAds();
  EXPECT_TRUE(world.log().Contains("InitializeBannerAds"));
}

TEST_F(AdManagerContractTest, ASecondAdapterRemovesItselfAndTheFirstStays) {
  InterfaceAdapter* first = InterfaceAdapter::Singleton.Get();
  GameObject* copy = world.engine().CreateGameObject("LaterAdapter");
  copy->AddComponent<InterfaceAdapter>();
  // One frame is enough for the later adapter to go, and its whole game object goes with it, not
  // just the component. The singleton must keep pointing at the first one, since callers reach the
  // manager through it.
  world.Step();
  EXPECT_EQ(InterfaceAdapter::Singleton.Get(), first);
  EXPECT_EQ(world.Find("LaterAdapter"), nullptr);
  EXPECT_TRUE(world.log().Contains("ad: AdManager (CountingAdManager)"));
  EXPECT_TRUE(world.log().Contains("Start IAdManager"));
}

}  // namespace
}  // namespace wc::testing
