// The store's start-up, registration, fetch handling and application, against the scripted service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/MainThread.h"
#include "game/services/RemoteConfigDataStore.h"
#include "sdk/remote_config/RemoteConfigDocument.h"
#include "tests/game/services/ServiceWorld.h"

namespace wc::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using sdk::ScriptedRemoteConfigService;
using FetchOutcome = ScriptedRemoteConfigService::FetchOutcome;

// Both conversion settings start with this list, and keep it when the fetched text holds no
// integer.
const std::vector<int> kBuiltInConversions{5, 10, 15, 20, 30};

// SetUp only registers the scene, so a test can script the service before Start loads the store.
// What the check or the fetch should answer has to be set before the store gets that far.
class RemoteConfigDataStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { world.AddScene("Store", kStoreScene); }
  void Start() { ASSERT_TRUE(world.Load("Store")); }
  RemoteConfigDataStore& store() { return *RemoteConfigDataStore::Instance(); }
  // Steps whole frames for `seconds` of game time; the continuations run inside them.
  void Run(double seconds) {
    // Only whole frames are stepped, so a run can end up to one frame late; the timing checks
    // below allow 1/60 s for the same reason.
    double end = world.engine().time() + seconds;
    while (world.engine().time() < end) world.Step();
  }
  // The empty last field is the throttle end, which matters only for a throttled outcome.
  void FetchBrings(std::map<std::string, std::string> entries) {
    doubles.remoteConfig->SetNextFetch({FetchOutcome::Success, std::move(entries), {}});
  }
  // Returns the log from the first line equal to `first` to its end, so an unexpected extra line
  // fails the comparison too. When the line is absent the result is empty.
  std::vector<std::string> LinesFrom(std::string_view first) {
    auto texts = world.log().Texts();
    auto it = std::find(texts.begin(), texts.end(), first);
    return {it, texts.end()};
  }

  ServiceDoubles doubles;
  TestWorld world;
};

TEST_F(RemoteConfigDataStoreTest, ReaderInTheFirstFifthOfASecondSeesTheBuiltInDefaults) {
  FetchBrings({{"InterstitialFirstShow", "9"}, {"IsB", "true"}});
  Start();
  // Ends before the dependency check at 0.2 s: even one 1/60 s frame too many only reaches about
  // 0.197 s.
  Run(0.18);
  EXPECT_TRUE(doubles.remoteConfig->CheckAttemptTimes().empty());
  EXPECT_EQ(store().InterstitialFirstShow.Value, 3);
  EXPECT_EQ(store().InterstitialInterval.Value, 30.0f);
  EXPECT_FALSE(store().IsB.Value);
  EXPECT_EQ(*store().ConversionPlayTimes.Value.Get(), kBuiltInConversions);
  EXPECT_EQ(*store().ConversionInstTimes.Value.Get(), kBuiltInConversions);
  EXPECT_EQ(*store().PushTextNumberList.Value.Get(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(store().PushTimeDecreasing.Value, 6);
  EXPECT_FALSE(store().IsAlreadyFetched());

  // These frames cross 0.2 s, and the check, the registration, the fetch and the application all
  // finish within them.
  Run(0.1);
  EXPECT_EQ(store().InterstitialFirstShow.Value, 9);
  EXPECT_TRUE(store().IsAlreadyFetched());
  EXPECT_EQ(store().PushTimeDecreasing.Value, 6);  // never registered nor applied
}

TEST_F(RemoteConfigDataStoreTest, DefaultsAreRegisteredInOrderThenOneFetchWithZeroExpiration) {
  Start();
  Run(0.3);
  auto registered = doubles.remoteConfig->DefaultsRegistered();
  ASSERT_EQ(registered.size(), 1u);
  using D = sdk::ConfigDefault;
  // The value types count as well as the order: the whole number goes in as a 64-bit integer, the
  // interval as a double and the lists as comma-joined text.
  EXPECT_THAT(registered[0], ElementsAre(std::pair<std::string, D>{"InterstitialFirstShow", std::int64_t{3}},
                                         std::pair<std::string, D>{"InterstitialInterval", 30.0},
                                         std::pair<std::string, D>{"ConversionPlayTimes", std::string("5,10,15,20,30")},
                                         std::pair<std::string, D>{"ConversionInstTimes", std::string("5,10,15,20,30")},
                                         std::pair<std::string, D>{"PushTextNumberList", std::string("1,2,3,4,5,6,7")},
                                         std::pair<std::string, D>{"IsB", false}));
  EXPECT_THAT(doubles.remoteConfig->Fetches(), ElementsAre(std::chrono::seconds(0)));
  // The values are applied twice, once after the defaults are registered and again after the
  // fetch. This fetch brings no entries, so IsB stays False both times.
  EXPECT_THAT(LinesFrom("Firebase dependency status: Available"),
              ElementsAre("Firebase dependency status: Available", "----RC ApplyValue-----\nIsB: False",
                          "Fetch completed successfully!", "Remote data loaded and ready.",
                          "----RC ApplyValue-----\nIsB: False"));
}

TEST_F(RemoteConfigDataStoreTest, ThreeFailedStartsOfTheCheckAreRetriedSixTenthsOfASecondApart) {
  doubles.remoteConfig->FailNextCheckStarts(3);
  Start();
  // Attempts fall at about 0.2, 0.8, 1.4 and 2.0 s; the rest of the 2.2 s lets the fourth one go
  // on to the fetch.
  Run(2.2);
  auto times = doubles.remoteConfig->CheckAttemptTimes();
  ASSERT_EQ(times.size(), 4u);
  EXPECT_NEAR(times[0], 0.2, 1.0 / 60 + 1e-6);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.6, 1.0 / 60 + 1e-6);
  EXPECT_EQ(world.log().Count("Firebase checking and fixing Dependencies are failed."), 3);
  // Counts only starts that succeeded, while CheckAttemptTimes also holds the three that failed.
  EXPECT_EQ(doubles.remoteConfig->CheckStarts(), 1);
  EXPECT_EQ(doubles.remoteConfig->DefaultsRegistered().size(), 1u);
  EXPECT_TRUE(store().IsAlreadyFetched());
}

// A bad status is still an answer: the store logs it, then registers its defaults and fetches as
// usual.
TEST_F(RemoteConfigDataStoreTest, UnavailableDependenciesAreLoggedAndTheStoreCarriesOn) {
  doubles.remoteConfig->SetDependencyStatus(sdk::DependencyStatus::UnavailableUpdating);
  FetchBrings({{"IsB", "true"}});
  Start();
  Run(0.3);
  EXPECT_TRUE(world.log().Contains("Could not resolve all Firebase dependencies: UnavailableUpdating"));
  EXPECT_EQ(doubles.remoteConfig->DefaultsRegistered().size(), 1u);
  EXPECT_TRUE(store().IsB.Value);
}

TEST_F(RemoteConfigDataStoreTest, CheckEndingWithoutStatusLeavesTheBuiltInDefaultsForTheRun) {
  doubles.remoteConfig->FaultDependencyCheck(true);
  FetchBrings({{"IsB", "true"}});
  Start();
  // Long enough for several 0.6 s retries. The single check start below shows that a check that
  // began and then faulted is not repeated, unlike one that failed to start.
  Run(3);
  EXPECT_TRUE(doubles.remoteConfig->DefaultsRegistered().empty());
  EXPECT_TRUE(doubles.remoteConfig->Fetches().empty());
  EXPECT_EQ(doubles.remoteConfig->CheckStarts(), 1);
  EXPECT_FALSE(store().IsB.Value);
  EXPECT_FALSE(store().IsAlreadyFetched());
}

TEST_F(RemoteConfigDataStoreTest, ThrottledFetchIsLoggedWithItsEndAndNothingIsApplied) {
  auto end = std::chrono::system_clock::now() + std::chrono::hours(2);
  // The outcome carries IsB = true although it is throttled, so the store applying it by mistake
  // would be visible.
  doubles.remoteConfig->SetNextFetch({FetchOutcome::Throttled, {{"IsB", "true"}}, end});
  bool fetched = false;
  Start();
  // Subscribing has to wait for Start, because the store exists only once the scene is loaded. It
  // is still early enough, as the check comes 0.2 s later.
  store().OnFetched += [&] { fetched = true; };
  Run(5);
  EXPECT_TRUE(world.log().Contains("Fetch throttled until " + sdk::FormatLocalDateTime(end)));
  EXPECT_TRUE(world.log().Contains("Fetch encountered an error."));
  EXPECT_FALSE(store().IsB.Value);
  EXPECT_FALSE(store().IsAlreadyFetched());
  EXPECT_FALSE(fetched);
  EXPECT_EQ(doubles.remoteConfig->Fetches().size(), 1u);
  EXPECT_EQ(doubles.remoteConfig->Activations(), 0);
}

// Uses no fixture, since each outcome needs its own services and its own store. Pending is the odd
// case: the log says the fetch completed, yet nothing is applied and IsAlreadyFetched stays false.
TEST(RemoteConfigDataStoreOutcomes, FailedPendingAndCanceledFetchesAreLoggedAndNeverRetried) {
  struct Case {
    FetchOutcome outcome;
    std::vector<std::string> lines;
  } cases[] = {
      {FetchOutcome::Error, {"Fetch encountered an error.", "Fetch failed for unknown reason"}},
      {FetchOutcome::Pending, {"Fetch completed successfully!", "Latest Fetch call still pending."}},
      {FetchOutcome::Canceled, {"Fetch canceled.", "Fetch failed for unknown reason"}},
  };
  for (auto& c : cases) {
    // Declared before the world in each round, so the world is destroyed while its services are
    // still installed.
    ServiceDoubles local;
    TestWorld localWorld;
    local.remoteConfig->SetNextFetch({c.outcome, {{"IsB", "true"}}, {}});
    localWorld.AddScene("Store", kStoreScene);
    ASSERT_TRUE(localWorld.Load("Store"));
    localWorld.Step(300);
    auto texts = localWorld.log().Texts();
    auto first = std::find(texts.begin(), texts.end(), c.lines[0]);
    ASSERT_NE(first, texts.end()) << c.lines[0];
    // Compares everything up to the end of the log, so a retry that logged again would fail here.
    EXPECT_THAT(std::vector<std::string>(first, texts.end()), ElementsAreArray(c.lines));
    EXPECT_EQ(local.remoteConfig->Fetches().size(), 1u);
    EXPECT_FALSE(RemoteConfigDataStore::Instance()->IsAlreadyFetched());
    EXPECT_FALSE(RemoteConfigDataStore::Instance()->IsB.Value);
  }
}

TEST_F(RemoteConfigDataStoreTest, RemoteTextsAreConvertedByTheStoreRules) {
  FetchBrings({{"InterstitialFirstShow", "-1.5"},
               {"InterstitialInterval", "0.1"},
               {"ConversionPlayTimes", "+4; -2147483648 ,2147483648,1.5,4"},
               {"ConversionInstTimes", ""},
               {"PushTextNumberList", "only, words"},
               {"IsB", "yes"}});
  Start();
  Run(0.3);
  // Fractions are cut toward zero, so -1.5 gives -1 and not -2.
  EXPECT_EQ(store().InterstitialFirstShow.Value, -1);
  EXPECT_EQ(store().InterstitialInterval.Value, 0.1f);
  // 2147483648 is one above the int range and 1.5 is no integer, so both pieces are dropped; the
  // repeated 4 is kept.
  EXPECT_EQ(*store().ConversionPlayTimes.Value.Get(), (std::vector<int>{4, INT_MIN, 4}));
  // Empty text and text without any integer leave the previous list in place instead of emptying
  // it.
  EXPECT_EQ(*store().ConversionInstTimes.Value.Get(), kBuiltInConversions);
  EXPECT_EQ(*store().PushTextNumberList.Value.Get(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(store().IsB.Value);
  EXPECT_TRUE(world.log().Contains("----RC ApplyValue-----\nIsB: True"));
}

TEST_F(RemoteConfigDataStoreTest, OnFetchedRunsOnTheMainThreadAfterTheValuesAreInPlace) {
  FetchBrings({{"IsB", "true"}, {"InterstitialFirstShow", "7"}});
  Start();
  int calls = 0;
  bool onMain = false;
  int seenFirstShow = 0;
  store().OnFetched += [&] {
    ++calls;
    onMain = MainThread::IsMainThread();
    // Read inside the callback, because a check after Run could not tell whether the value was set
    // before or after the callback ran.
    seenFirstShow = store().InterstitialFirstShow.Value;
  };
  Run(0.5);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(seenFirstShow, 7);
}

TEST_F(RemoteConfigDataStoreTest, SecondStoreInALaterSceneRemovesItselfAndTheFirstKeepsServing) {
  FetchBrings({{"IsB", "true"}});
  world.AddScene("Next", R"({"objects": [{"name": "Late Store", "components": [{"type": "RemoteConfigDataStore"}]}]})");
  Start();
  Run(0.3);
  RemoteConfigDataStore* first = &store();
  world.engine().RequestLoad("Next");
  // Well past the 0.2 s delay, so a late store that stayed alive would have raised CheckStarts to
  // 2.
  Run(1);
  EXPECT_EQ(&store(), first);
  EXPECT_TRUE(store().IsB.Value);
  EXPECT_EQ(world.Find("Late Store"), nullptr);
  EXPECT_EQ(doubles.remoteConfig->CheckStarts(), 1);
}

TEST(RemoteConfigDataStoreLifetime, AStoreDestroyedWhileTheServiceIsAnsweringIsLeftAlone) {
  // The player quits while the check (or the fetch) is on its way: the store is destroyed, then the answer
  // comes. Its continuation must find the store gone instead of running on freed memory (AddressSanitizer
  // reports it if it does).
  for (bool duringFetch : {false, true}) {
    SCOPED_TRACE(duringFetch ? "during the fetch" : "during the check");
    ServiceDoubles local;
    TestWorld localWorld;
    local.remoteConfig->SetNextFetch({FetchOutcome::Success, {{"IsB", "true"}}, {}});
    // The check can start, but its answer is kept back until ReleaseAnswers.
    local.remoteConfig->HoldAnswers();
    localWorld.AddScene("Store", kStoreScene);
    ASSERT_TRUE(localWorld.Load("Store"));
    localWorld.StepSeconds(0.3);
    ASSERT_EQ(local.remoteConfig->CheckStarts(), 1);
    if (duringFetch) {
      // Releasing and holding again without a frame in between lets the check's answer out, while
      // the answer to the fetch that follows from it is caught.
      local.remoteConfig->ReleaseAnswers();
      local.remoteConfig->HoldAnswers();
      localWorld.Step(3);
      ASSERT_EQ(local.remoteConfig->Fetches().size(), 1u);
    }
    GameObject* store = localWorld.Find("Store");
    ASSERT_NE(store, nullptr);
    Destroy(*store);
    // The object is gone only after this step, so the answers must not be released earlier.
    localWorld.Step();
    ASSERT_EQ(localWorld.Find("Store"), nullptr);

    local.remoteConfig->ReleaseAnswers();
    localWorld.Step(3);
    // During the fetch, registration and fetch had already happened before the store was
    // destroyed, so both counts stay at 1. During the check neither had, and the late answer must
    // not start them.
    EXPECT_EQ(local.remoteConfig->DefaultsRegistered().size(), duringFetch ? 1u : 0u);
    EXPECT_EQ(local.remoteConfig->Fetches().size(), duringFetch ? 1u : 0u);
    EXPECT_EQ(local.remoteConfig->Activations(), 0);
    EXPECT_FALSE(localWorld.log().Contains("Fetch completed successfully!"));
  }
}

}  // namespace
}  // namespace wc::testing
