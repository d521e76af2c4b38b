/*
 * Checks the easing curves as plain functions of a time fraction: end points and clamping, a few
 * exact midpoints, and the two default curves.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace wc::tween {
namespace {

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number from 0 through InOutBounce, so a curve placed after InOutBounce would
  // not be checked.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    auto e = static_cast<Ease>(i);
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5) << EaseName(e);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5) << EaseName(e);
    EXPECT_NEAR(Evaluate(e, -3), 0, 1e-5) << EaseName(e) << " clamps below";
    EXPECT_NEAR(Evaluate(e, 4), 1, 1e-5) << EaseName(e) << " clamps above";
  }
}

TEST(EaseTest, KnownMidpoints) {
  // Worked values: OutQuad is 1 - (1 - t)^2, so 0.25 gives 1 - 0.5625 = 0.4375.
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},  {Ease::OutQuad, 0.5f, 0.75f},  {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::InQuad, 0.5f, 0.25f},   {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.5f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5) << EaseName(c.ease);
}

TEST(EaseTest, DefaultsAreOutQuadForTweensAndLinearForSequences) {
  EXPECT_EQ(kDefaultTweenEase, Ease::OutQuad);
  EXPECT_EQ(kDefaultSequenceEase, Ease::Linear);
}

}  // namespace
}  // namespace wc::tween
