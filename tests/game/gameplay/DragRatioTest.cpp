// How far the stick's tip moves on screen for each pixel the finger moves: about one to one, for a quick
// flick as for a slow drag, up and down as well as sideways, back as well as forth, and the arm stays on
// screen however far the finger goes.
//
// The controller leaves each drag's velocity on the hand; the hand's drag (150, applied by the physics layer
// after each step) takes it off within a step or two, so a one-frame flick carries the tip about 1.3 times
// the finger's way. The arm is bent at rest, so the tip can rise with the finger until the arm is straight;
// the screen's edges are walls that only the hand meets (its tip and its wrist).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "engine/core/ViewFit.h"
#include "engine/render/Screen.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

Vector2 TipOnScreen(GameplayWorld& w) { return ScreenOf(w.Find("StickTip")->transform().position()); }

struct DragCase {
  const char* name;
  Vector2 step;  // finger motion per frame
  int frames;
};

class DragToTip : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragToTip, TheTipMovesAboutAsFarAsTheFinger) {
  const DragCase& c = GetParam();
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w, 9));
  w.StepSeconds(0.5);
  const Vector2 before = TipOnScreen(w);
  {
    Finger finger(w, {270, 300});
    for (int i = 0; i < c.frames; ++i) finger.MoveBy(c.step);
  }
  w.StepSeconds(0.8);
  const Vector2 asked = c.step * static_cast<float>(c.frames);
  const Vector2 moved = TipOnScreen(w) - before;
  const Vector2 along = asked.normalized();
  const float ratio = Vector2::Dot(moved, along) / asked.magnitude();
  const float sideways = std::abs(moved.x * along.y - moved.y * along.x) / asked.magnitude();
  std::cout << c.name << ": finger " << asked.x << "," << asked.y << " px, tip " << moved.x << "," << moved.y
            << " px, ratio " << ratio << "\n";
  EXPECT_GT(ratio, 0.7f);
  EXPECT_LT(ratio, 1.35f);
  EXPECT_LT(sideways, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragToTip,
                         ::testing::Values(DragCase{"FlickRight", {20, 0}, 1}, DragCase{"FlickLeft", {-20, 0}, 1},
                                           DragCase{"QuickRight", {30, 0}, 4}, DragCase{"SlowLeft", {-6, 0}, 20},
                                           DragCase{"SlowDown", {0, -5}, 16}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(UpwardDrags, DragToTip,
                         ::testing::Values(DragCase{"Up", {0, 10}, 8}, DragCase{"Diagonal", {8, 8}, 10},
                                           DragCase{"DiagonalLeft", {-8, 8}, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// There and back: the tip comes back with the finger.
TEST(DragToTipReturn, ADragThereAndBackBringsTheTipBack) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w, 9));
  w.StepSeconds(0.5);
  const Vector2 before = TipOnScreen(w);
  {
    Finger finger(w, {270, 300});
    for (int i = 0; i < 8; ++i) finger.MoveBy({15, 0});
    for (int i = 0; i < 8; ++i) finger.MoveBy({-15, 0});
  }
  w.StepSeconds(0.8);
  EXPECT_LT((TipOnScreen(w) - before).magnitude(), 30.0f);
}

// However far the finger goes, the arm stays on screen: its tip and its hand, in the view of each window
// the layout is checked at (the portrait phone, a narrow one, two landscape windows with their bars).
struct ViewSize {
  int width, height;
};

class DragToTipLimits : public ::testing::TestWithParam<ViewSize> {
 protected:
  void TearDown() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }
};

TEST_P(DragToTipLimits, TheArmCannotLeaveTheScreen) {
  // The aspect limits the game is built with: narrower or wider windows get bars.
  const ViewRect view = FitView(GetParam().width, GetParam().height, {0.45f, 0.8f});
  const Vector2 size{static_cast<float>(view.width), static_cast<float>(view.height)};
  for (Vector2 step : {Vector2{0, -40}, Vector2{0, 40}, Vector2{40, 0}, Vector2{-40, 0}, Vector2{30, -30},
                       Vector2{-30, -30}, Vector2{30, 30}, Vector2{-30, 30}}) {
    GameplayWorld w;
    Screen::SetSize(view.width, view.height);
    Context::Current().Get<ui::UiSystem>().SetScreenSize(view.width, view.height);
    ASSERT_TRUE(LoadGameScene(w, 9));
    w.StepSeconds(0.5);
    {
      Finger finger(w, size * 0.5f);
      for (int i = 0; i < 40; ++i) finger.MoveBy(step);
    }
    w.StepSeconds(0.5);
    for (const char* part : {"StickTip", "HandL"}) {
      const Vector2 p = ScreenOf(w.Find(part)->transform().position());
      SCOPED_TRACE(std::string(part) + " after a drag of " + std::to_string(step.x) + "," + std::to_string(step.y));
      EXPECT_GT(p.x, 0);
      EXPECT_LT(p.x, size.x);
      EXPECT_GT(p.y, 0);
      EXPECT_LT(p.y, size.y);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, DragToTipLimits,
                         ::testing::Values(ViewSize{540, 960}, ViewSize{300, 960}, ViewSize{960, 540},
                                           ViewSize{1280, 720}),
                         [](const auto& info) {
                           return "w" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace wc::testing
