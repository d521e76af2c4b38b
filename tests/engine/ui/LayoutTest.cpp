/*
 * Loads small canvases from scene text, steps the world so that layout runs, and compares the
 * resulting rectangles with pixel positions worked out by hand. The same badge and bar serve for
 * anchoring, for moves made through the transform, and for converting between screen and local
 * points on overlay and camera canvases. The last tests call the scaler directly, without a scene.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransformUtility.h"
#include "tests/engine/ui/UiFixture.h"

namespace wc::ui {
namespace {

// A 1080x1920 reference layout: a badge in the top-right corner and a bar stretched along the bottom.
std::string Scene(const std::string& canvasExtra = "") {
  // canvasExtra is spliced inside the Canvas component's braces, so it must begin with a comma. A
  // match value of 0 makes the scale follow the width alone.
  return R"({"objects": [
    {"name": "Canvas", "components": [
       {"type": "RectTransform"}, {"type": "Canvas")" + canvasExtra + R"(},
       {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0}],
     "children": [
       {"name": "Badge", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
          "pivot": [1, 1], "anchoredPosition": [-40, -60], "sizeDelta": [200, 100]}, {"type": "Image"}]},
       {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.5],
          "pivot": [0.5, 0], "anchoredPosition": [0, 0], "sizeDelta": [-100, 0]}, {"type": "Image"}]}
     ]}
  ]})";
}

struct ScreenBox {
  float x0, y0, x1, y1;
};

// Corners 0 and 2 are the bottom-left and top-right ones, enough to describe an unrotated box.
ScreenBox Box(RectTransform& rt) {
  Vector3 c[4];
  rt.GetWorldCorners(c);  // overlay: world units are screen pixels
  return {c[0].x, c[0].y, c[2].x, c[2].y};
}

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, AnchorsHoldUnderTwoWindowSizes) {
  // At scale 0.5 the badge's top-right pivot is at 540 - 20 = 520 and 960 - 30 = 930, and its size
  // is 100 x 50. The bar is 540 - 50 = 490 wide, centred by its pivot from 25 to 515, and reaches
  // half the height, 480.
  struct Case {
    int w, h;
    ScreenBox badge, bar;
  } cases[] = {
      // half the reference: scale 0.5
      {540, 960, {420, 880, 520, 930}, {25, 0, 515, 480}},
      // the reference itself
      {1080, 1920, {840, 1760, 1040, 1860}, {50, 0, 1030, 960}},
  };
  LoadScene(Scene());
  for (const Case& c : cases) {
    Context::Current().Get<UiSystem>().SetScreenSize(c.w, c.h);
    // The boxes are read after a step, when layout has applied the new screen size.
    world.Step();
    ScreenBox b = Box(Rt("Badge")), s = Box(Rt("Bar"));
    EXPECT_NEAR(b.x0, c.badge.x0, 1e-3) << c.w;
    EXPECT_NEAR(b.y0, c.badge.y0, 1e-3) << c.w;
    EXPECT_NEAR(b.x1, c.badge.x1, 1e-3) << c.w;
    EXPECT_NEAR(b.y1, c.badge.y1, 1e-3) << c.w;
    EXPECT_NEAR(s.x0, c.bar.x0, 1e-3) << c.w;
    EXPECT_NEAR(s.x1, c.bar.x1, 1e-3) << c.w;
    EXPECT_NEAR(s.y1, c.bar.y1, 1e-3) << c.w;
    // The anchored position itself does not change with the window.
    EXPECT_EQ(Rt("Badge").anchoredPosition(), (Vector2{-40, -60}));
  }
}

TEST_F(LayoutTest, AMoveThroughTheTransformBecomesTheAnchoredPosition) {
  LoadScene(Scene());
  RectTransform& badge = Rt("Badge");
  Vector3 p = badge.transform().localPosition();
  // Local units are canvas units, so the shift adds directly: (-40, -60) + (10, -20) = (-30, -80).
  // The anchored position must show it at once, before any step.
  badge.transform().SetLocalPosition(p + Vector3{10, -20, 0});
  EXPECT_EQ(badge.anchoredPosition(), (Vector2{-30, -80}));
  // A new window size forces a fresh layout, which must start from the moved position and not the
  // one in the scene.
  Context::Current().Get<UiSystem>().SetScreenSize(1080, 1920);
  world.Step();
  EXPECT_EQ(badge.anchoredPosition(), (Vector2{-30, -80}));
  // At the reference size the scale is 1, so the right edge is at 1080 - 30 = 1050.
  EXPECT_NEAR(Box(badge).x1, 1050, 1e-3);
}

TEST_F(LayoutTest, AMoveMadeBeforeTheFirstLayoutIsKept) {
  // An element made from a template and placed at once, as the coin flight does, stays where it was put.
  world.AddTemplate("Chip", R"({"name": "Chip", "components": [{"type": "RectTransform", "anchoredPosition": [5, 5],
                                 "sizeDelta": [10, 10]}, {"type": "Image"}]})");
  LoadScene(Scene());
  GameObject* chip = Instantiate(TemplateRef{"Chip"}, &world.Find("Canvas")->transform());
  ASSERT_NE(chip, nullptr);
  chip->transform().SetLocalPosition({100, 200, 0});
  world.Step();
  EXPECT_EQ(chip->transform().localPosition(), (Vector3{100, 200, 0}));
  // A second step shows that later layouts do not bring back the template's anchored position of
  // (5, 5).
  world.Step();
  EXPECT_EQ(chip->transform().localPosition(), (Vector3{100, 200, 0}));
}

TEST_F(LayoutTest, ScreenPointToLocalPointOnAnOverlay) {
  LoadScene(Scene());
  Vector2 local;
  // 540x960: the badge's pivot (top-right) is at (520, 930); one pixel is two canvas units.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(Rt("Badge"), {470, 905}, nullptr, local));
  // The point is 50 px left of the pivot and 25 px below it; divided by the scale of 0.5 that is
  // -100 and -50.
  EXPECT_NEAR(local.x, -100, 1e-3);
  EXPECT_NEAR(local.y, -50, 1e-3);
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(Rt("Badge"), {470, 905}, nullptr));
  // 10 px to the right of the badge's right edge at 520, though still within its height.
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(Rt("Badge"), {530, 905}, nullptr));
}

TEST_F(LayoutTest, ACameraCanvasCoversTheSamePixelsAndConvertsBack) {
  PerspectiveProjector cam;
  cam.position = {0, 2, -10};
  // Turned on two axes, so the canvas has to follow the camera's orientation as well as its
  // position.
  cam.rotation = Quaternion::Euler(10, 20, 0);
  cam.fieldOfView = 50;
  cam.screenSize = {540, 960};
  LoadScene(Scene(R"(, "renderMode": "ScreenSpaceCamera", "planeDistance": 5)"));
  world.Find("Canvas")->GetComponent<Canvas>()->SetProjector(&cam);
  world.Step();

  Vector3 c[4];
  Rt("Badge").GetWorldCorners(c);
  Vector2 bl = RectTransformUtility::WorldToScreenPoint(&cam, c[0]);
  Vector2 tr = RectTransformUtility::WorldToScreenPoint(&cam, c[2]);
  // The same pixels as the overlay gives for the badge at 540x960: 420, 880 to 520, 930.
  EXPECT_NEAR(bl.x, 420, 0.05);
  EXPECT_NEAR(bl.y, 880, 0.05);
  EXPECT_NEAR(tr.x, 520, 0.05);
  EXPECT_NEAR(tr.y, 930, 0.05);
  // The corner lies off the view axis, so it is about 5.4 units from the camera rather than 5; the
  // tolerance allows for that.
  EXPECT_NEAR(Vector3::Distance(c[0], cam.position), 5, 0.6);  // on the plane 5 units ahead

  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(Rt("Badge"), {470, 905}, &cam, local));
  EXPECT_NEAR(local.x, -100, 0.05);
  EXPECT_NEAR(local.y, -50, 0.05);
}

TEST_F(LayoutTest, ScalerMatchesWidthHeightOrBetween) {
  CanvasScaler s;
  // For 540x1920 the width ratio is 0.5 and the height ratio 1. Halfway between is their geometric
  // mean, about 0.707, not the average 0.75. An empty screen gives 1 instead of a zero scale.
  struct Case {
    float match;
    Vector2 screen;
    float scale;
  } cases[] = {{0, {540, 1920}, 0.5f}, {1, {540, 1920}, 1.0f}, {0.5f, {540, 1920}, std::sqrt(0.5f)}, {0, {0, 0}, 1.0f}};
  for (const Case& c : cases) {
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.ComputeScale(c.screen), c.scale, 1e-5);
  }
}

TEST_F(LayoutTest, ShrinkFitsTheWholeReferenceAndExpandCoversTheScreen) {
  CanvasScaler s;
  s.referenceResolution = {1080, 1920};
  // Shrink takes the smaller of the two ratios and Expand the larger. For 390x844 they are about
  // 0.361 by width and 0.440 by height; for 576x720 the height ratio, 0.375, is the smaller.
  struct Case {
    ScreenMatchMode mode;
    Vector2 screen;
    float scale;
  } cases[] = {{ScreenMatchMode::Shrink, {540, 960}, 0.5f},   {ScreenMatchMode::Shrink, {390, 844}, 390 / 1080.0f},
               {ScreenMatchMode::Shrink, {576, 720}, 0.375f}, {ScreenMatchMode::Expand, {390, 844}, 844 / 1920.0f},
               {ScreenMatchMode::Expand, {576, 720}, 576 / 1080.0f}};
  for (const Case& c : cases) {
    s.screenMatchMode = c.mode;
    EXPECT_NEAR(s.ComputeScale(c.screen), c.scale, 1e-5) << c.screen.x << "x" << c.screen.y;
  }
}

}  // namespace
}  // namespace wc::ui
