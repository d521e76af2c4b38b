// The present of a present level in the real result scene, on scripted ads: opened for its coins, doubled
// through a rewarded video, the fallback when no video can be shown, and what the save store holds.
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/ads/AdsComponents.h"
#include "game/foundation/PersistedValues.h"
#include "game/result/ResultComponents.h"
#include "game/result/ResultManager.h"
#include "game/result/ResultPresent.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/sdk/ads/ScriptedAdService.h"

namespace wc::testing {
namespace {

using sdk::ScriptedAdService;
using State = ResultPresent::State;

class PresentTest : public ::testing::Test {
 protected:
  // The ad service is installed after the world is built, so that it replaces the one the world
  // brings. Ad events are cleared first, so handlers left by an earlier test cannot answer this
  // one's.
  PresentTest() {
    Context::Current().Get<sdk::AdEvents>().Clear();
    game = std::make_unique<GameWorld>();
    Context::Current().Install<sdk::AdService>(ads);
    RegisterAdsComponents(Context::Current().Get<ComponentRegistry>());
    RegisterResultComponents(Context::Current().Get<ComponentRegistry>());
  }
  // The world goes first, while the ad service its components use is still installed.
  ~PresentTest() override {
    game.reset();
    Context::Current().Remove<sdk::AdService>();
    Context::Current().Get<sdk::AdEvents>().Clear();
  }

  // The result scene of 1-based `level`, with `coins` in the balance, once its offer had time to show.
  void StartResult(int level, int coins = 1000) {
    // The store holds the number of levels cleared, so playing level 3 means 2 is stored.
    ClearedLevel::SetValue(level - 1);
    TotalCoin::SetValue(coins);
    ResultState::SetValue(true);
    ASSERT_TRUE(game->Start("ResultScene"));
    game->StepSeconds(Present().showOffset() + 0.4);
  }
  // Looked up anew on each call, because a test may start the scene several times and a kept
  // reference would point into the old one.
  ResultPresent& Present() { return *FindObjectOfType<ResultPresent>(); }
  void PressNext() {
    // The button appears after its own offset, and the check below needs it active before the
    // press.
    game->StepSeconds(FindObjectOfType<ResultManager>()->nextShowOffset());
    ui::Button* next = FindObjectOfType<ResultManager>()->NextButton();
    ASSERT_TRUE(next && next->gameObject().activeInHierarchy());
    next->Press();
  }

  std::shared_ptr<ScriptedAdService> ads = std::make_shared<ScriptedAdService>();
  std::unique_ptr<GameWorld> game;
};

TEST_F(PresentTest, OnlyPresentLevelsOfferAPresent) {
  // Five parts, the first phase three levels long: the presents come at levels 3, 8, 13...
  struct Case {
    int level;
    bool offered;
  };
  for (Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{4, false}, Case{8, true}, Case{13, true}}) {
    SCOPED_TRACE(c.level);
    StartResult(c.level);
    EXPECT_EQ(Present().state(), c.offered ? State::Offered : State::None);
    EXPECT_EQ(game->Active("Present"), c.offered);
  }
}

TEST_F(PresentTest, OpeningTheGiftPaysItsCoinsOnceInTheSameCommitAsTheMark) {
  StartResult(3);
  ASSERT_EQ(Present().state(), State::Offered);
  EXPECT_FALSE(game->Active("DoubleButton"));  // no video is ready
  Present().GiftButton()->Press();
  // The second press and the direct call must both find the present already paid: 1000 + 100 stays
  // 1100.
  Present().GiftButton()->Press();
  Present().OpenPresent();
  EXPECT_EQ(TotalCoin::Value(), 1100);
  EXPECT_EQ(PresentCoinTotal::Value(), 100);
  EXPECT_EQ(PresentPaidLevel::Value(), 3);
  EXPECT_EQ(Present().state(), State::Paid);
  PressNext();
  // The next button adds the level's own 100 and no second present.
  EXPECT_EQ(TotalCoin::Value(), 1200);
  EXPECT_EQ(ClearedLevel::Value(), 3);
}

TEST_F(PresentTest, TheDoubleIsPaidWhenTheRewardedVideoEarnsItsReward) {
  // Set before the scene starts, so that a video is ready when the offer shows and the double
  // button appears with it.
  ads->rewardedAvailable = true;
  StartResult(8);
  ASSERT_TRUE(game->Active("DoubleButton"));
  Present().DoubleButton()->Press();
  EXPECT_EQ(ads->CountOf("ShowRewardedVideo"), 1);
  EXPECT_EQ(Present().state(), State::Watching);
  game->StepSeconds(2);
  EXPECT_EQ(TotalCoin::Value(), 1000);  // nothing before the reward
  ScriptedAdService::FireRewardedRewarded({"DefaultRewardedVideo", "Coins", 100});
  ScriptedAdService::FireRewardedClosed();
  game->Step(2);
  // The present's 100 is paid twice over: 1000 + 200.
  EXPECT_EQ(TotalCoin::Value(), 1200);
  EXPECT_EQ(PresentCoinTotal::Value(), 200);
  EXPECT_EQ(Present().state(), State::Paid);
  // Time for any late second payment to show itself.
  game->StepSeconds(3);
  EXPECT_EQ(TotalCoin::Value(), 1200);
}

TEST_F(PresentTest, AVideoGoneBeforeTheTapPaysTheDoubleThroughTheFallback) {
  ads->rewardedAvailable = true;
  StartResult(3);
  ASSERT_TRUE(game->Active("DoubleButton"));
  // The button is already on screen when the video goes. The press then pays the double at once,
  // with no frame stepped before the checks.
  ads->rewardedAvailable = false;
  Present().DoubleButton()->Press();
  EXPECT_EQ(ads->CountOf("ShowRewardedVideo"), 0);
  EXPECT_EQ(TotalCoin::Value(), 1200);
  EXPECT_EQ(PresentCoinTotal::Value(), 200);
  EXPECT_EQ(Present().state(), State::Paid);
}

TEST_F(PresentTest, AVideoClosedWithoutARewardOffersThePresentAgain) {
  ads->rewardedAvailable = true;
  StartResult(3);
  Present().DoubleButton()->Press();
  ScriptedAdService::FireRewardedClosed();
  // After the wait the present is back on offer, still unpaid, and opening it pays the single 100.
  game->StepSeconds(1.5);
  EXPECT_EQ(TotalCoin::Value(), 1000);
  EXPECT_EQ(Present().state(), State::Offered);
  EXPECT_TRUE(game->Active("OpenButton"));
  Present().GiftButton()->Press();
  EXPECT_EQ(TotalCoin::Value(), 1100);
  EXPECT_EQ(PresentCoinTotal::Value(), 100);
}

TEST_F(PresentTest, AnUnopenedPresentIsOpenedByTheNextButton) {
  StartResult(3);
  PressNext();
  // 1000 + 100 for the present + 100 for the level; the present's total counts its own 100 alone.
  EXPECT_EQ(TotalCoin::Value(), 1200);
  EXPECT_EQ(PresentCoinTotal::Value(), 100);
  EXPECT_EQ(ClearedLevel::Value(), 3);
}

TEST_F(PresentTest, ALevelWhosePresentWasPaidDoesNotOfferItAgain) {
  // The state after a present was paid but its level not yet counted as cleared: level 3 is played
  // again, and the next button pays just the level's 100.
  PresentPaidLevel::SetValue(3);
  PresentCoinTotal::SetValue(100);
  StartResult(3);
  EXPECT_EQ(Present().state(), State::None);
  PressNext();
  EXPECT_EQ(TotalCoin::Value(), 1100);
  EXPECT_EQ(PresentCoinTotal::Value(), 100);
}

// On a real save file: a second reader of the file, looking in while the payment is being written, sees
// neither the coins nor the present's total; after it, both.
TEST(PresentSaveTest, TheCoinsAndThePresentTotalAreOneCommit) {
  TempDir dir("wc-present");
  // Both handles outlive the game in the inner scope, so its components never hold a store that is
  // gone.
  auto store = prefs::PrefsStore::Open(dir.path());
  auto reader = prefs::PrefsStore::Open(dir.path());
  Context::Current().Get<sdk::AdEvents>().Clear();
  auto ads = std::make_shared<ScriptedAdService>();
  {
    GameWorld game;
    // Installed before the values are set, so that they land in the file the reader looks at.
    Context::Current().Install<prefs::PrefsStore>(store.get());
    Context::Current().Install<sdk::AdService>(ads);
    RegisterAdsComponents(Context::Current().Get<ComponentRegistry>());
    RegisterResultComponents(Context::Current().Get<ComponentRegistry>());
    ClearedLevel::SetValue(2);
    TotalCoin::SetValue(200);
    std::vector<std::pair<int, int>> seenInside;
    // The log line is written in the middle of the payment, so the listener reads the file at that
    // moment. The -1 would tell a missing balance from the stored 200.
    const int listener = Log::AddListener([&](LogLevel, std::string_view text) {
      if (text.rfind("ResultPresent: the present of level 3 pays", 0) != 0) return;
      seenInside.emplace_back(reader->GetInt(TotalCoin::KEY).value_or(-1),
                              reader->GetInt(PresentCoinTotal::KEY).value_or(0));
    });
    ASSERT_TRUE(game.Start("ResultScene"));
    game.StepSeconds(FindObjectOfType<ResultPresent>()->showOffset() + 0.4);
    FindObjectOfType<ResultPresent>()->OpenPresent();
    ASSERT_EQ(seenInside.size(), 1u);
    // Inside the payment the reader still sees the old 200 and no present total; afterwards it
    // sees 300, 100 and the mark for level 3 together.
    EXPECT_EQ(seenInside[0], (std::pair<int, int>{200, 0}));
    EXPECT_EQ(reader->GetInt(TotalCoin::KEY), 300);
    EXPECT_EQ(reader->GetInt(PresentCoinTotal::KEY), 100);
    EXPECT_EQ(reader->GetInt(PresentPaidLevel::KEY), 3);
    // The listener refers to locals of this scope, so it is removed before they go.
    Log::RemoveListener(listener);
    Context::Current().Remove<sdk::AdService>();
  }
  Context::Current().Get<sdk::AdEvents>().Clear();
}

}  // namespace
}  // namespace wc::testing
