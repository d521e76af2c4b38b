/*
 * Keeps a coin balance in step between the scene's single observer and the persisted TotalCoin
 * value. A starting balance has to be stored before Load, since the observer reads it as its scene
 * comes up; from then on changes go through the observer, which writes them back. The tests read
 * both sides after each change.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/SceneManager.h"
#include "game/flow/TotalCoinObserver.h"
#include "game/foundation/PersistedValues.h"
#include "tests/game/flow/FlowWorld.h"

namespace wc::testing {
namespace {

// Two observers in one scene make every Load exercise the rule that only one stays.
const char* kCoinScene = R"({"objects": [
  {"name": "Coins", "components": [{"type": "TotalCoinObserver"}]},
  {"name": "Coins copy", "components": [{"type": "TotalCoinObserver"}]}
]})";

class CoinBalanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFlowForTests();
    world.AddScene("Coins", kCoinScene);
  }
  TotalCoinObserver& Load() {
    EXPECT_TRUE(world.Load("Coins"));
    world.Step();
    return *TotalCoinObserver::Singleton;
  }
  TestWorld world;
};

TEST_F(CoinBalanceTest, AFirstRunHasNoCoinsAndTheDuplicateRemovesItself) {
  TotalCoinObserver& coins = Load();
  EXPECT_EQ(coins.Coin.Value(), 0);
  EXPECT_EQ(world.store().GetInt("TotalCoin"), 0);  // the first notification writes back what was read
  EXPECT_EQ(world.Find("Coins copy"), nullptr);
}

TEST_F(CoinBalanceTest, EveryChangeIsStoredBeforeTheAssignmentReturns) {
  TotalCoin::SetValue(250);
  TotalCoinObserver& coins = Load();
  EXPECT_EQ(coins.Coin.Value(), 250);
  std::vector<int> seenStored;
  coins.OnChangedCoin().Subscribe([&](int) { seenStored.push_back(TotalCoin::Value()); });
  // The subscription replayed 250 and this change sends 250 + 100 = 350, hence the two entries
  // expected below.
  coins.Coin.SetValue(coins.Coin.Value() + 100);
  EXPECT_EQ(world.store().GetInt("TotalCoin"), 350);
  // The store's subscriber came first, so a later subscriber already reads the stored value.
  EXPECT_EQ(seenStored, (std::vector<int>{250, 350}));
}

TEST_F(CoinBalanceTest, SettingTheSameValueStoresNothingAndNotifiesNobody) {
  TotalCoin::SetValue(40);
  TotalCoinObserver& coins = Load();
  int notified = 0;
  coins.Coin.Subscribe([&](int) { ++notified; });
  // The observer still holds 40, so setting 40 is no change and the 7 must survive.
  world.store().SetInt("TotalCoin", 7);  // a write from elsewhere, to see whether the observer writes again
  coins.Coin.SetValue(40);
  EXPECT_EQ(world.store().GetInt("TotalCoin"), 7);
  EXPECT_EQ(notified, 1);  // only the replay on subscription
}

TEST_F(CoinBalanceTest, EachSceneReadsTheStoredBalanceAgain) {
  Load().Add(100);
  SceneManager::LoadScene("Coins");
  world.Step(2);
  // The observer is fetched anew because the reference from Load belonged to the replaced scene.
  ASSERT_TRUE(TotalCoinObserver::Singleton);
  EXPECT_EQ(TotalCoinObserver::Singleton->Coin.Value(), 100);
}

TEST_F(CoinBalanceTest, AddingSaturatesAtTheIntLimits) {
  TotalCoin::SetValue(INT_MAX - 50);
  TotalCoinObserver& coins = Load();
  coins.Add(100);
  EXPECT_EQ(TotalCoin::Value(), INT_MAX);
  // One above the minimum, so that adding -100 would pass INT_MIN by 99 without the clamp.
  coins.Coin.SetValue(INT_MIN + 1);
  coins.Add(-100);
  EXPECT_EQ(TotalCoin::Value(), INT_MIN);
}

}  // namespace
}  // namespace wc::testing
