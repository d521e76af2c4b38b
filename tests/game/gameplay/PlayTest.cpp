// Whole attempts through the real input path: a finger drags the stick's tip onto fish.
#include <gtest/gtest.h>

#include <iostream>

#include "engine/core/Scene.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

Transform* Tip(GameplayWorld& w) { return &w.Find("StickTip")->transform(); }

// The stick's tip keeps up with the finger: a steady drag moves it about as far on screen, and it comes
// to rest soon after the finger stops.
TEST(Play, TheTipFollowsTheFingerOnScreen) {
  struct Case {
    Vector2 step;
  };
  for (Case c : {Case{{12, 0}}, Case{{-12, 0}}, Case{{0, -8}}, Case{{8, -8}}}) {
    GameplayWorld w;
    ASSERT_TRUE(LoadGameScene(w, 9));
    w.StepSeconds(0.5);
    Vector2 before = ScreenOf(Tip(w)->position());
    Finger finger(w, {270, 300});
    for (int i = 0; i < 10; ++i) finger.MoveBy(c.step);
    w.StepSeconds(0.6);
    Vector2 moved = ScreenOf(Tip(w)->position()) - before;
    Vector2 asked = c.step * 10;
    float along = Vector2::Dot(moved, asked.normalized()) / asked.magnitude();
    std::cout << "finger " << asked.x << "," << asked.y << " tip " << moved.x << "," << moved.y << "\n";
    EXPECT_GT(along, 0.6f);
    EXPECT_LT(along, 1.6f);
    Vector3 rest = Tip(w)->position();
    w.StepSeconds(0.3);
    EXPECT_LT(Vector3::Distance(rest, Tip(w)->position()), 0.15f);
  }
}

TEST(Play, DraggingTheTipOntoTheTargetWins) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w, 2));
  w.StepSeconds(0.7);
  Fish* target = TargetFish();
  Finger finger(w, {300, 250});
  bool struck = finger.Chase([&] { return ScreenOf(target->transform().position()) - ScreenOf(Tip(w)->position()); },
                             [&] { return target->isDied(); }, 900);
  ASSERT_TRUE(struck);
  finger.Lift();
  EXPECT_TRUE(FindObjectOfType<FishAttackedObserver>()->isDecided());
  EXPECT_TRUE(ResultState::Value());
  w.StepSeconds(2.1);
  EXPECT_EQ(w.engine().activeScene().name(), "ResultScene");
}

TEST(Play, StrikingSixOtherFishLoses) {
  GameplayWorld w;
  // Level 5: the target is the shark near the bottom; the bot hunts in the rows above it.
  ASSERT_TRUE(LoadGameScene(w, 4));
  w.StepSeconds(0.7);
  auto* referee = FindObjectOfType<FishAttackedObserver>();
  Fish* target = TargetFish();
  Finger finger(w, {300, 250});
  for (int round = 0; round < 40 && !referee->isDecided(); ++round) {
    // The nearest living fish other than the target, on screen.
    Fish* prey = nullptr;
    float best = 1e9f;
    Vector2 tip = ScreenOf(Tip(w)->position());
    for (Fish* f : FindObjectsOfType<Fish>()) {
      if (f == target || f->isDied() || f->transform().position().y < target->transform().position().y + 0.6f) continue;
      Vector2 s = ScreenOf(f->transform().position());
      if (s.x < 30 || s.x > 510) continue;
      float d = (s - tip).sqrMagnitude();
      if (d < best) best = d, prey = f;
    }
    if (!prey) {
      w.Step(10);
      continue;
    }
    // Aiming a little above the fish makes the last approach sideways or downward: a strike, not a brush.
    finger.Chase([&] { return ScreenOf(prey->transform().position()) + Vector2(0, 15) - ScreenOf(Tip(w)->position()); },
                 [&] { return prey->isDied() || referee->isDecided(); }, 120);
  }
  ASSERT_TRUE(referee->isDecided());
  ASSERT_FALSE(target->isDied());
  EXPECT_FALSE(ResultState::Value());
  EXPECT_EQ(referee->currentCount(), 6);
}

}  // namespace
}  // namespace wc::testing
