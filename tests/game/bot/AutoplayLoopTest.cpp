// The whole level loop played by the bot through the real scenes, the real input path and the real house-ad
// network, headless on the virtual clock.
#include <gtest/gtest.h>

#include "engine/prefs/PrefsStore.h"
#include "game/foundation/PersistedValues.h"
#include "game/result/ResultPresent.h"
#include "tests/game/bot/LoopWorld.h"
#include "tests/support/FullDiskVfs.h"
#include "tests/support/TempDir.h"

namespace wc::testing {
namespace {

AutoplaySummary Play(int levels, BotStrategy strategy, sdk::HouseAdOptions ads = LoopAdOptions()) {
  LoopWorld loop({levels, strategy, 1, false}, ads);
  EXPECT_TRUE(loop.game->Start("LoadingScene"));
  // Well over the longest level: a level that stalls fails the test instead of hanging it.
  EXPECT_TRUE(loop.Run(levels * 60.0));
  EXPECT_EQ(ClearedLevel::Value(), levels);
  return loop.bot.Summary();
}

TEST(AutoplayLoop, TheAimingBotWinsMostLevelsAndSeesPacedInterstitials) {
  AutoplaySummary s = Play(50, BotStrategy::Aim);
  RecordProperty("summary", s.ToJson());
  EXPECT_EQ(s.levels, 50);
  EXPECT_EQ(s.successes + s.failures, 50);
  EXPECT_GE(s.successes, 40);
  // 100 a level, and the bot opens the presents of levels 3, 8, ..., 48 for 100 each.
  EXPECT_EQ(s.coins, 5000 + 10 * 100);
  // One interstitial at most per cool-down, from level 3 on.
  EXPECT_GE(s.interstitials, 1);
  EXPECT_LE(s.interstitials, static_cast<int>(s.gameTime / 30.0));
}

TEST(AutoplayLoop, EveryLevelCompletesWhenNoAdIsEverFound) {
  auto ads = LoopAdOptions();
  ads.fillRate = 0;
  AutoplaySummary s = Play(8, BotStrategy::Aim, ads);
  EXPECT_EQ(s.levels, 8);
  EXPECT_EQ(s.interstitials, 0);
}

TEST(AutoplayLoop, EveryLevelCompletesWhenEveryAdFailsToDisplay) {
  auto ads = LoopAdOptions();
  ads.showFailRate = 1;
  AutoplaySummary s = Play(8, BotStrategy::Aim, ads);
  EXPECT_EQ(s.levels, 8);
  EXPECT_EQ(s.interstitials, 0);
}

TEST(AutoplayLoop, TheMissingBotLosesEveryLevelAndIsStillPaid) {
  AutoplaySummary s = Play(4, BotStrategy::Miss);
  // The target may cross the stick's path on the way to another fish.
  EXPECT_GE(s.failures, 3);
  EXPECT_EQ(s.coins, 400 + 100);  // level 3's present comes whatever the result
}

// The present of level 3 offered on a full disk cannot be paid (its tap is heard and logged): the bot leaves it
// unpaid and plays on instead of tapping it for ever.
TEST(AutoplayLoop, APresentThatCannotBePaidIsLeftAndTheBotPlaysOn) {
  FullDiskVfs disk;
  TempDir dir("wc-bot-full");
  auto store = prefs::PrefsStore::Open(dir.path());
  LoopWorld loop({4, BotStrategy::Aim, 1, false});
  Context::Current().Install<prefs::PrefsStore>(store.get());
  ASSERT_TRUE(loop.game->Start("LoadingScene"));
  auto offered = [] {
    auto* present = FindObjectOfType<ResultPresent>();
    return present && present->state() == ResultPresent::State::Offered;
  };
  for (int i = 0; i < 60 * 120 && !offered(); ++i) loop.game->Step();
  ASSERT_TRUE(offered());
  disk.SetFull(true);
  for (int i = 0; i < 60 * 30 && loop.game->SceneName() == "ResultScene"; ++i) loop.game->Step();
  EXPECT_NE(loop.game->SceneName(), "ResultScene") << "the bot stayed with the present it cannot open";
  EXPECT_GT(disk.failedWrites(), 0);
  disk.SetFull(false);
  EXPECT_TRUE(loop.Run(4 * 60.0));
  EXPECT_EQ(loop.bot.Summary().levels, 4);
}

}  // namespace
}  // namespace wc::testing
