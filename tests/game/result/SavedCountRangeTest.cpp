// Saved counts out of range (a damaged save, or the end of the counter). The level count through the
// whole loop: the title asks for, the game targets and the result hands over the same fish, and the next
// level is stored and reported without overflow. The interstitial count: the next one is counted without
// overflow. Built with the sanitizer preset, an overflow stops the test.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/prefs/PrefsStore.h"
#include "game/foundation/PersistedValues.h"
#include "game/gameplay/Fish.h"
#include "game/gameplay/GameTargetFishSelecter.h"
#include "game/result/ResultManager.h"
#include "game/result/ResultStateApplyer.h"
#include "tests/support/sdk/ads/ScriptedAdService.h"
#include "tests/support/GameWorld.h"

namespace wc::testing {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// "fish_clown" and "Fish_clown1" are both the clown.
std::string Kind(std::string name) {
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (name.rfind("fish_", 0) == 0) name = name.substr(5);
  while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
  return name;
}

std::string ActiveChild(GameObject* parent) {
  std::string found;
  if (!parent) return found;
  for (Transform* t : parent->transform().children())
    if (t->gameObject().activeSelf()) found += (found.empty() ? "" : ",") + t->gameObject().name;
  return found;
}

// The result scene's next button, once it is shown.
bool PressNext() {
  auto* manager = FindObjectOfType<ResultManager>();
  ui::Button* next = manager ? manager->NextButton() : nullptr;
  if (!next || !next->gameObject().activeInHierarchy()) return false;
  next->Press();
  return true;
}

// The parameters of the last event named `name`, as JSON; empty when there was none.
std::string LastParameters(GameWorld& game, const std::string& name) {
  std::string found;
  for (auto& e : game.services.analytics->Events())
    if (e.name == name) found = e.parametersJson;
  return found;
}

TEST(SavedCountRange, TitleGameAndResultAgreeAndTheNextLevelNeverOverflows) {
  struct Case {
    int saved;
    const char* fish;  // the kind all three scenes show
    int storedAfter;   // ClearedLevel after the next button, also the level_end level
  };
  const Case cases[] = {
      {7, "clown", 8},
      {-1, "angel", 1},
      {kIntMin, "angel", 1},
      {kIntMax - 1, "angel", ClearedLevel::MAX_VALUE},  // 2147483646 = 6 x 357913941
      {kIntMax, "angel", ClearedLevel::MAX_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    GameWorld game;
    game.world.store().SetInt(ClearedLevel::key, c.saved);
    ResultState::SetValue(true);

    ASSERT_TRUE(game.Start("TitleScene"));
    game.Step();
    EXPECT_EQ(Kind(ActiveChild(game.world.Find("Fishes"))), c.fish) << "title";

    SceneManager::LoadScene("GameScene");
    game.Step(2);
    ASSERT_EQ(game.SceneName(), "GameScene");
    auto* selecter = FindObjectOfType<GameTargetFishSelecter>();
    ASSERT_NE(selecter, nullptr);
    ASSERT_NE(selecter->target(), nullptr);
    EXPECT_EQ(Kind(selecter->target()->gameObject().name), c.fish) << "game";
    EXPECT_TRUE(game.Active(std::string("Want_") + c.fish)) << "the request picture";

    SceneManager::LoadScene("ResultScene");
    game.Step(2);
    ASSERT_EQ(game.SceneName(), "ResultScene");
    GameObject* set = FindObjectOfType<ResultStateApplyer>()->fishSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Kind(ActiveChild(set)), c.fish) << "result";

    game.services.analytics->Clear();
    game.StepSeconds(FindObjectOfType<ResultManager>()->nextShowOffset() + 0.1);
    ASSERT_TRUE(PressNext());
    game.Step();
    EXPECT_EQ(game.world.store().GetInt(ClearedLevel::key), c.storedAfter);
    EXPECT_EQ(LastParameters(game, "level_end"), R"({"level":")" + std::to_string(c.storedAfter) + R"("})");
  }
}

TEST(SavedCountRange, TheNextInterstitialIsCountedWithoutOverflow) {
  struct Case {
    int saved;
    int storedAfter;  // also the "times" of its inst_shown event
  };
  const Case cases[] = {{4, 5}, {-5, 1}, {kIntMax - 1, InterstitialShowTimes::MAX_VALUE},
                        {kIntMax, InterstitialShowTimes::MAX_VALUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    GameWorld game;
    game.world.store().SetInt(InterstitialShowTimes::KEY, c.saved);
    ClearedLevel::SetValue(5);
    ASSERT_TRUE(game.Start("ResultScene"));
    game.StepSeconds(31);  // past the cool-down
    game.services.ads->interstitialReady = true;
    ASSERT_TRUE(PressNext());
    ASSERT_EQ(game.services.ads->CountOf("ShowInterstitial"), 1);
    sdk::ScriptedAdService::FireInterstitialClosed();
    game.Step();
    EXPECT_EQ(game.world.store().GetInt(InterstitialShowTimes::KEY), c.storedAfter);
    EXPECT_EQ(LastParameters(game, "inst_shown"), R"({"times":")" + std::to_string(c.storedAfter) + R"("})");
  }
}

}  // namespace
}  // namespace wc::testing
