// Struck fish hang one under another along the stick of the game scene, not in a pile over its tip.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/StopPointStack.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

// Where a fish hangs, in the tip's own frame: y runs up the stick.
Vector3 OnStick(GameplayWorld& w, Fish& fish) {
  return w.Find("StickTip")->transform().InverseTransformPoint(fish.transform().position());
}

void StrikeAtRest(GameplayWorld& w, Fish& fish) {
  Collider* tip = w.Find("StickTip")->GetComponent<Collider>();
  tip->attachedRigidbody()->SetVelocity(Vector3::zero());
  fish.OnTriggerEnter(*tip);
}

TEST(StopPointStack, EachStruckFishHangsOnePlaceBelowTheOneBefore) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  auto* stack = w.FindComponent<StopPointStack>("StickTip");
  ASSERT_NE(stack, nullptr);
  const Vector3 first = w.Find("StopPoint")->transform().localPosition();
  std::vector<Fish*> fish = OtherFish();
  ASSERT_GE(fish.size(), 5u);
  for (int i = 0; i < 5; ++i) StrikeAtRest(w, *fish[i]);
  w.StepSeconds(0.5);  // the death shakes are over
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("fish " + std::to_string(i));
    ASSERT_TRUE(fish[i]->isDied());
    Vector3 at = OnStick(w, *fish[i]);
    EXPECT_NEAR(at.x, 0.0f, 0.02f);
    EXPECT_NEAR(at.y, std::max(stack->lowest, first.y - stack->spacing * static_cast<float>(i)), 0.02f);
  }
  EXPECT_EQ(stack->stacked(), 5);
  EXPECT_NEAR(w.Find("StopPoint")->transform().localPosition().y, std::max(stack->lowest, first.y - 5 * stack->spacing),
              1e-4f);
}

TEST(StopPointStack, PastTheLowestPlaceFishShareItAboveTheHand) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  auto* stack = w.FindComponent<StopPointStack>("StickTip");
  ASSERT_NE(stack, nullptr);
  stack->spacing = 1.0f;  // reaches the lowest place within a few strikes
  std::vector<Fish*> fish = OtherFish();
  for (int i = 0; i < 5; ++i) StrikeAtRest(w, *fish[i]);
  w.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(w.Find("StopPoint")->transform().localPosition().y, stack->lowest);
  EXPECT_NEAR(OnStick(w, *fish[3]).y, stack->lowest, 0.02f);
  EXPECT_NEAR(OnStick(w, *fish[4]).y, stack->lowest, 0.02f);
  // Still on the stick, above the hand that holds it.
  EXPECT_GT(fish[4]->transform().localPosition().y, 0.2f);
}

TEST(StopPointStack, AFishThatDiesOffTheStickTakesNoPlace) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  const Vector3 first = w.Find("StopPoint")->transform().localPosition();
  OtherFish()[0]->Die();
  w.Step();
  EXPECT_EQ(w.Find("StopPoint")->transform().localPosition(), first);
  EXPECT_EQ(w.FindComponent<StopPointStack>("StickTip")->stacked(), 0);
}

}  // namespace
}  // namespace wc::testing
