// The real result scene headless on scripted services: the customer's reaction, the next-level action and
// the interstitial pacing with its closed-listener bookkeeping.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include "engine/anim/Animator.h"
#include "engine/core/Context.h"
#include "engine/core/Time.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/ads/AdsComponents.h"
#include "game/ads/InterstitialTimer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/flow/SceneTransition.h"
#include "game/foundation/PersistedValues.h"
#include "game/result/ResultComponents.h"
#include "game/result/ResultManager.h"
#include "game/result/ResultStateApplyer.h"
#include "tests/support/sdk/ads/ScriptedAdService.h"
#include "tests/support/FullDiskVfs.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TempDir.h"

namespace wc::testing {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using sdk::ScriptedAdService;

class ResultSceneTest : public ::testing::Test {
 protected:
  ResultSceneTest() {
    Context::Current().Get<sdk::AdEvents>().Clear();
    game = std::make_unique<GameWorld>();
    Context::Current().Install<sdk::AdService>(ads);  // in place of the world's scripted one
    RegisterAdsComponents(Context::Current().Get<ComponentRegistry>());
    RegisterResultComponents(Context::Current().Get<ComponentRegistry>());
  }
  ~ResultSceneTest() override {
    game.reset();
    Context::Current().Remove<sdk::AdService>();
    Context::Current().Get<sdk::AdEvents>().Clear();
  }

  void StartResult(int cleared, bool success) {
    ClearedLevel::SetValue(cleared);
    ResultState::SetValue(success);
    ASSERT_TRUE(game->Start("ResultScene"));
    game->Step();
  }
  ResultManager& Manager() { return *FindObjectOfType<ResultManager>(); }
  // Waits for the next button and presses it as a finger would.
  void PressNext() {
    game->StepSeconds(Manager().nextShowOffset() + 0.1);
    ui::Button* next = Manager().NextButton();
    ASSERT_TRUE(next && next->gameObject().activeInHierarchy());
    next->Press();
  }
  int AnalyticsCount(const std::string& name) {
    int n = 0;
    for (auto& e : game->services.analytics->Events()) n += e.name == name;
    return n;
  }
  std::string ActiveChild(const std::string& parent) {
    std::string found;
    for (Transform* t : game->world.Find(parent)->transform().children())
      if (t->gameObject().activeSelf()) found += (found.empty() ? "" : ",") + t->gameObject().name;
    return found;
  }

  std::shared_ptr<ScriptedAdService> ads = std::make_shared<ScriptedAdService>();
  std::unique_ptr<GameWorld> game;
};

TEST_F(ResultSceneTest, ASuccessShowsTheLevelsFishInTheCustomersHandsPlayingDie) {
  StartResult(4, true);
  EXPECT_EQ(ActiveChild("Customers"), "customer_sailor");
  auto* customer = game->world.Find("customer_sailor");
  EXPECT_EQ(customer->GetComponent<Animator>()->currentStateName(), "Success");
  GameObject* set = FindObjectOfType<ResultStateApplyer>()->fishSet();
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->activeSelf());
  EXPECT_EQ(set->transform().parent()->gameObject().name, "FishPoint");
  EXPECT_EQ(set->transform().localScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(set->transform().localPosition(), (Vector3{0, 0, 0}));
  GameObject* shark = nullptr;
  for (Transform* t : set->transform().children())
    if (t->gameObject().activeSelf()) shark = &t->gameObject();
  ASSERT_NE(shark, nullptr);
  EXPECT_EQ(shark->name, "fish_shark");  // 4 mod 6
  EXPECT_EQ(shark->GetComponent<Animator>()->currentStateName(), "Die");
  EXPECT_TRUE(game->Active("SuccessEffect"));
}

// The catch is shown side-on: its length (the models' x axis) runs across the picture, not towards the camera.
TEST_F(ResultSceneTest, TheCaughtFishIsHeldSideOnToTheCamera) {
  for (int cleared = 0; cleared < 6; ++cleared) {
    StartResult(cleared, true);
    GameObject* set = FindObjectOfType<ResultStateApplyer>()->fishSet();
    ASSERT_NE(set, nullptr);
    GameObject* fish = nullptr;
    for (Transform* t : set->transform().children())
      if (t->gameObject().activeSelf()) fish = &t->gameObject();
    ASSERT_NE(fish, nullptr) << cleared;
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 length = fish->transform().right();
    EXPECT_LT(std::abs(Vector3::Dot(length, camera->transform().forward())), 0.25f) << fish->name;
    game->world.engine().RequestLoad("TitleScene");
    game->Step(2);
  }
}

TEST_F(ResultSceneTest, AFailureShowsADisappointedCustomerAndStillPays) {
  StartResult(4, false);
  auto* customer = game->world.Find("customer_sailor");
  EXPECT_THAT(customer->GetComponent<Animator>()->currentStateName(), AnyOf("Failure", "Failure2"));
  EXPECT_FALSE(FindObjectOfType<ResultStateApplyer>()->fishSet()->activeSelf());
  EXPECT_FALSE(game->Active("SuccessEffect"));
  const int coins = TotalCoin::Value();
  PressNext();
  EXPECT_EQ(ClearedLevel::Value(), 5);
  EXPECT_EQ(TotalCoin::Value(), coins + 100);
  auto events = game->services.analytics->Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].name, "level_end");
  EXPECT_EQ(events[0].parametersJson, R"({"level":"5"})");
}

TEST_F(ResultSceneTest, TheNextButtonWaitsAndASecondPressDoesNothing) {
  StartResult(0, true);
  EXPECT_FALSE(game->Active("NextButton"));
  const int coins = TotalCoin::Value();
  PressNext();
  Manager().NextButton()->Press();
  Manager().GoNextLevel();
  EXPECT_EQ(ClearedLevel::Value(), 1);
  EXPECT_EQ(TotalCoin::Value(), coins + 100);
  EXPECT_EQ(AnalyticsCount("level_end"), 1);
  game->StepSeconds(0.5);
  EXPECT_EQ(game->SceneName(), "TitleScene");
}

// On a full disk the level and its coins cannot be stored: the press says so with the disk's own cause, the
// count and the balance stay as stored (the customer comes again), and the player goes on to the title.
TEST_F(ResultSceneTest, ALevelThatCannotBeSavedIsLoggedNotCountedAndThePlayGoesOn) {
  FullDiskVfs disk;
  TempDir dir("wc-result-full");
  auto store = prefs::PrefsStore::Open(dir.path());
  Context::Current().Install<prefs::PrefsStore>(store.get());
  TotalCoin::SetValue(700);
  StartResult(1, true);
  disk.SetFull(true);
  PressNext();
  game->StepSeconds(0.5);
  disk.SetFull(false);
  EXPECT_TRUE(game->world.log().ContainsSubstring(
      "ResultManager: the cleared level and its coins could not be saved, so the level will be played again"));
  EXPECT_TRUE(game->world.log().ContainsSubstring("database or disk is full"));
  EXPECT_FALSE(game->world.log().ContainsSubstring("cannot rollback"));
  EXPECT_EQ(ClearedLevel::Value(), 1);
  EXPECT_EQ(TotalCoin::Value(), 700);
  EXPECT_EQ(game->SceneName(), "TitleScene");
  game.reset();  // nothing may reach the store once it is gone
}

// The next button pays as the overlay goes up, so the player never sees it there: the title's counter shows
// the balance from before and counts it up, with the coins flying in, once the overlay has uncovered it.
TEST_F(ResultSceneTest, ThePaymentUnderTheOverlayIsCountedUpOnTheTitleInSight) {
  TotalCoin::SetValue(300);
  StartResult(0, true);
  ASSERT_NO_FATAL_FAILURE(PressNext());
  game->Step();
  for (int i = 0; i < 600 && game->SceneName() != "TitleScene"; ++i) game->Step();
  ASSERT_EQ(game->SceneName(), "TitleScene");
  game->Step();
  SceneTransition* transition = SceneTransition::Singleton.Get();
  ASSERT_TRUE(transition && transition->IsShown());
  auto* amount = game->world.Find("CoinAmount")->GetComponent<ui::Text>();
  EXPECT_EQ(TotalCoin::Value(), 400);
  std::vector<int> shown;
  for (int i = 0; i < 60 * 5; ++i) {
    const int value = std::stoi(amount->text());
    if (shown.empty() || shown.back() != value) shown.push_back(value);
    // Nothing moves while the overlay still covers the counter.
    if (transition->IsShown() && transition->SecondsToHide() > 0.35f) {
      EXPECT_EQ(value, 300) << i;
    }
    game->Step();
  }
  ASSERT_GE(shown.size(), 3u);  // 300, at least one step between, 400
  EXPECT_EQ(shown.front(), 300);
  EXPECT_EQ(shown.back(), 400);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST_F(ResultSceneTest, WithTheDefaultsLevelTwoGoesOnAndLevelThreeAsksForAnAd) {
  struct Case {
    int cleared;
    bool asks;
  };
  for (Case c : {Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.cleared);
    ads->ClearCalls();
    ClearedLevel::SetValue(c.cleared);
    if (game->SceneName() != "TitleScene") {
      ASSERT_TRUE(game->Start("TitleScene"));
      game->StepSeconds(31);  // the application started long ago
    }
    SceneManager::LoadScene("ResultScene");
    game->Step();
    ASSERT_EQ(game->SceneName(), "ResultScene");
    PressNext();
    EXPECT_EQ(ads->CountOf("IsInterstitialReady"), c.asks ? 1 : 0);
    // Not ready: half a second, nothing counted, the cool-down left alone.
    game->StepSeconds(0.25);
    EXPECT_EQ(game->SceneName(), "ResultScene");
    game->StepSeconds(0.25);
    EXPECT_EQ(game->SceneName(), "TitleScene");
    EXPECT_EQ(InterstitialShowTimes::Value(), 0);
    EXPECT_EQ(InterstitialTimer::Instance()->startedTime, 0.0f);
  }
}

TEST_F(ResultSceneTest, EarlyInTheRunTheCoolDownHoldsTheAdBack) {
  StartResult(10, true);
  PressNext();  // about 2 s into the run
  EXPECT_EQ(ads->CountOf("IsInterstitialReady"), 0);
}

TEST_F(ResultSceneTest, AClosedInterstitialIsCountedPostedAndLeadsToTheTitleAtOnce) {
  InterstitialShowTimes::SetValue(4);
  StartResult(5, true);
  game->StepSeconds(31);
  ads->interstitialReady = true;
  PressNext();
  EXPECT_EQ(ads->CountOf("ShowInterstitial"), 1);
  game->StepSeconds(2);
  EXPECT_EQ(game->SceneName(), "ResultScene");  // waits for the ad however long it stays
  ScriptedAdService::FireInterstitialClosed();
  EXPECT_EQ(InterstitialShowTimes::Value(), 5);
  EXPECT_EQ(AnalyticsCount("inst_shown"), 1);
  EXPECT_EQ(AnalyticsCount("inst_times_5"), 1);
  EXPECT_FLOAT_EQ(InterstitialTimer::Instance()->startedTime, Time::time());
  game->Step();
  EXPECT_EQ(game->SceneName(), "TitleScene");
}

// A count is stored only once its event has been posted: the game stopped between the two posts the same
// count again on the next close (and the outbox, keyed by count, keeps one), never a count without its event.
TEST_F(ResultSceneTest, EachCountIsStoredAfterItsEventWasPosted) {
  InterstitialShowTimes::SetValue(4);
  StartResult(4, true);
  std::vector<std::string> postedWhenStored;
  game->world.store().SetWriteListener([&](std::string_view key, const std::optional<prefs::Value>&) {
    if (key != "InterstitialShowTimes" && key != "ClearedLevel") return;
    std::string posted;
    for (auto& e : game->services.analytics->Events()) posted += (posted.empty() ? "" : ",") + e.key;
    postedWhenStored.push_back(std::string(key) + " after " + posted);
  });
  game->StepSeconds(31);
  ads->interstitialReady = true;
  PressNext();
  ScriptedAdService::FireInterstitialClosed();
  EXPECT_THAT(postedWhenStored, ElementsAre("ClearedLevel after level_end:5,level_5",
                                            "InterstitialShowTimes after level_end:5,level_5,inst_shown:5,inst_times_5"));
  EXPECT_EQ(InterstitialShowTimes::Value(), 5);
}

TEST_F(ResultSceneTest, ACountAtTheEndOfTheIntStaysThere) {
  InterstitialShowTimes::SetValue(InterstitialShowTimes::MAX_VALUE);
  StartResult(1, true);
  ScriptedAdService::FireInterstitialClosed();
  EXPECT_EQ(InterstitialShowTimes::Value(), InterstitialShowTimes::MAX_VALUE);
  ASSERT_EQ(AnalyticsCount("inst_shown"), 1);
  EXPECT_EQ(game->services.analytics->Events().back().parameters[0].value, "2147483646");
  EXPECT_TRUE(game->world.log().Contains("ResultManager: InterstitialShowTimes is at its largest value and stays there"));
}

TEST_F(ResultSceneTest, AfterSeveralResultScenesOneCloseCountsOnce) {
  StartResult(1, true);
  for (int i = 0; i < 3; ++i) {
    SceneManager::LoadScene("TitleScene");
    game->Step(2);
    SceneManager::LoadScene("ResultScene");
    game->Step(2);
  }
  ASSERT_EQ(game->SceneName(), "ResultScene");
  ScriptedAdService::FireInterstitialClosed();
  EXPECT_EQ(InterstitialShowTimes::Value(), 1);
  EXPECT_EQ(AnalyticsCount("inst_shown"), 1);
}

TEST_F(ResultSceneTest, AnAdThatFailsToDisplayStillLeadsToTheTitle) {
  StartResult(5, false);
  game->StepSeconds(31);
  ads->interstitialReady = true;
  PressNext();
  ScriptedAdService::FireInterstitialShowFailed({510, "Show Fail"});
  game->StepSeconds(0.5);
  EXPECT_EQ(game->SceneName(), "TitleScene");
  EXPECT_EQ(InterstitialShowTimes::Value(), 0);
}

}  // namespace
}  // namespace wc::testing
