/*
 * Checks which analytics events the sender posts when a level ends or an interstitial has been
 * shown, reading them back from the scripted analytics service. The fixture loads one scene that
 * holds both the configuration store and the sender, and the tests post through the sender's
 * singleton. A level or count that is in the store's conversion list adds a second event named
 * after it. Until a fetch brings other lists, the built-in 5, 10, 15, 20, 30 decide.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/services/FirebaseEventSender.h"
#include "game/services/RemoteConfigDataStore.h"
#include "tests/game/services/ServiceWorld.h"

namespace wc::testing {
namespace {

using ::testing::ElementsAre;
using sdk::Parameter;

class FirebaseEventSenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.AddScene("Store", kStoreScene);
    ASSERT_TRUE(world.Load("Store"));
    // One frame is well short of the 0.2 s the store waits before its dependency check, so a test
    // starts on the built-in lists and can still script the fetch.
    world.Step();
  }
  FirebaseEventSender& sender() { return *FirebaseEventSender::Instance(); }
  std::vector<std::string> Names() { return doubles.analytics->Names(); }

  // Must stay above world: its constructor registers the component types the scene needs, and
  // reverse destruction ends the world first.
  ServiceDoubles doubles;
  TestWorld world;
};

TEST_F(FirebaseEventSenderTest, LevelEndCarriesTheLevelAsTextAndConversionLevelsAddTheirEvent) {
  // 5 is in the built-in list, so level_end is followed by level_5, which carries no parameters; 6
  // below is not listed and gives level_end alone.
  sender().PostLevelEnd(5);
  auto events = doubles.analytics->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "level_end");
  EXPECT_THAT(events[0].parameters, ElementsAre(Parameter{"level", "5"}));
  EXPECT_EQ(events[0].parametersJson, R"({"level":"5"})");
  EXPECT_EQ(events[1].name, "level_5");
  EXPECT_TRUE(events[1].parameters.empty());
  EXPECT_TRUE(world.log().Contains("level_end: {level: 5"));

  doubles.analytics->Clear();
  sender().PostLevelEnd(6);
  EXPECT_THAT(Names(), ElementsAre("level_end"));
  doubles.analytics->Clear();
  sender().PostLevelEnd(12);
  EXPECT_THAT(doubles.analytics->Events()[0].parameters, ElementsAre(Parameter{"level", "12"}));
}

TEST_F(FirebaseEventSenderTest, InterstitialCountsPostInstShownAndTheConversionCounts) {
  sender().PostEventOnINSTShownIfNeed(10);
  auto events = doubles.analytics->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "inst_shown");
  EXPECT_THAT(events[0].parameters, ElementsAre(Parameter{"times", "10"}));
  EXPECT_EQ(events[1].name, "inst_times_10");
  doubles.analytics->Clear();
  sender().PostEventOnINSTShownIfNeed(11);
  EXPECT_THAT(Names(), ElementsAre("inst_shown"));
}

// Each event is keyed by the level or count it reports, so a step that posts it again records nothing new.
TEST_F(FirebaseEventSenderTest, EachEventIsKeyedByTheLevelOrCountItReports) {
  sender().PostLevelEnd(5);
  sender().PostLevelEnd(6);
  sender().PostEventOnINSTShownIfNeed(10);
  sender().PostEventOnINSTShownIfNeed(11);
  std::vector<std::string> keys;
  for (auto& e : doubles.analytics->Events()) keys.push_back(e.key);
  EXPECT_THAT(keys, ElementsAre("level_end:5", "level_5", "level_end:6", "inst_shown:10", "inst_times_10",
                                "inst_shown:11"));
}

TEST_F(FirebaseEventSenderTest, FetchedConversionListsDecideIndependently) {
  // The lists share no number, so a mix-up would show: 1 adds inst_times_1 but no level_1. 5 is
  // only in the replaced built-in lists and adds nothing.
  doubles.remoteConfig->SetNextFetch({sdk::ScriptedRemoteConfigService::FetchOutcome::Success,
                                      {{"ConversionInstTimes", "1, 2"}, {"ConversionPlayTimes", "3;3"}},
                                      {}});
  // Posting before the fetch is applied would still use the built-in lists.
  ASSERT_TRUE(StepUntil(world, [] { return RemoteConfigDataStore::Instance()->IsAlreadyFetched(); }));
  sender().PostEventOnINSTShownIfNeed(1);
  sender().PostEventOnINSTShownIfNeed(2);
  sender().PostEventOnINSTShownIfNeed(5);
  sender().PostLevelEnd(1);
  sender().PostLevelEnd(3);  // listed twice, still one event
  sender().PostLevelEnd(5);
  EXPECT_THAT(Names(), ElementsAre("inst_shown", "inst_times_1", "inst_shown", "inst_times_2", "inst_shown",
                                   "level_end", "level_end", "level_3", "level_end"));
}

TEST_F(FirebaseEventSenderTest, SenderSurvivesSceneLoads) {
  // This scene has no sender, so a non-null Instance after the load means the first scene's object
  // was kept.
  world.AddScene("Empty", R"({"objects": []})");
  world.engine().RequestLoad("Empty");
  world.Step(2);
  ASSERT_NE(FirebaseEventSender::Instance(), nullptr);
  FirebaseEventSender::Instance()->PostLevelEnd(10);
  EXPECT_THAT(Names(), ElementsAre("level_end", "level_10"));
}

}  // namespace
}  // namespace wc::testing
