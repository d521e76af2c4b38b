#include <gtest/gtest.h>

#include "game/foundation/PersistedValues.h"
#include "tests/support/GameWorld.h"

namespace wc::testing {
namespace {

// The stick at rest must be clear of every fish's lane: a level nobody touches is never decided, whichever fish is
// the target (each of the scene's twelve).
TEST(UntouchedLevel, NoFishMeetsTheStickAtRest) {
  for (int level = 0; level < 12; ++level) {
    SCOPED_TRACE(level);
    GameWorld game;
    ClearedLevel::SetValue(level);
    ASSERT_TRUE(game.Start("GameScene"));
    game.StepSeconds(20);
    EXPECT_FALSE(game.world.store().HasKey(ResultState::key));
    EXPECT_EQ(game.SceneName(), "GameScene");
  }
}

}  // namespace
}  // namespace wc::testing
