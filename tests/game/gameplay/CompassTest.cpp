// The compass toward the target: its math on its own, and the real scene's compass as the target leaves
// the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Model.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/TargetMarker.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

TEST(CompassMath, AimIsTheUnsignedAngleFromPlusX) {
  EXPECT_FLOAT_EQ(TargetMarker::GetAim({0, 0}, {5, 0}), 0.0f);
  EXPECT_FLOAT_EQ(TargetMarker::GetAim({0, 0}, {-5, 0}), 180.0f);
  EXPECT_FLOAT_EQ(TargetMarker::GetAim({0, 0}, {0, 5}), 90.0f);
  EXPECT_FLOAT_EQ(TargetMarker::GetAim({0, 0}, {0, -5}), 90.0f);
  EXPECT_FLOAT_EQ(TargetMarker::GetAim({3, 3}, {3, 3}), 0.0f);
}

TEST(CompassMath, SegmentsMeetEndsIncludedAndParallelsNever) {
  Vector2 hit{9, 9};
  EXPECT_TRUE(TargetMarker::LineSegmentsIntersection({0, 0}, {10, 0}, {5, -5}, {5, 5}, hit));
  EXPECT_EQ(hit, Vector2(5, 0));
  EXPECT_TRUE(TargetMarker::LineSegmentsIntersection({0, 0}, {10, 0}, {10, 0}, {10, 5}, hit));
  EXPECT_EQ(hit, Vector2(10, 0));
  EXPECT_FALSE(TargetMarker::LineSegmentsIntersection({0, 0}, {10, 0}, {11, -5}, {11, 5}, hit));
  EXPECT_EQ(hit, Vector2(0, 0));
  // Overlapping parallels: a zero denominator, so no meeting point.
  EXPECT_FALSE(TargetMarker::LineSegmentsIntersection({0, 0}, {10, 0}, {2, 0}, {8, 0}, hit));
  EXPECT_FALSE(TargetMarker::LineSegmentsIntersection({0, 0}, {0, 0}, {-1, -1}, {1, 1}, hit));
}

TEST(CompassMath, EdgesAreTriedTopLeftBottomRightAndTheBorderIsOffScreen) {
  Vector2 lt{0, 100}, rb{200, 0}, c{100, 50}, hit;
  ASSERT_TRUE(TargetMarker::EdgePoint(lt, rb, c, {300, 50}, hit));
  EXPECT_EQ(hit, Vector2(200, 50));
  ASSERT_TRUE(TargetMarker::EdgePoint(lt, rb, c, {-100, 50}, hit));
  EXPECT_EQ(hit, Vector2(0, 50));
  // Through the top-left corner: the top edge, tried first, takes it.
  ASSERT_TRUE(TargetMarker::EdgePoint(lt, rb, {100, 200}, {-100, 0}, hit));
  EXPECT_EQ(hit, Vector2(0, 100));
  // Through the bottom-right corner from below-left: bottom before right.
  ASSERT_TRUE(TargetMarker::EdgePoint(lt, rb, {100, -100}, {300, 100}, hit));
  EXPECT_EQ(hit, Vector2(200, 0));
  EXPECT_FALSE(TargetMarker::IsInside(lt, rb, {200, 50}));
  EXPECT_FALSE(TargetMarker::IsInside(lt, rb, {100, 100}));
  EXPECT_TRUE(TargetMarker::IsInside(lt, rb, {199.5f, 99.5f}));
}

TEST(Compass, PointsAtTheTargetOffScreenAndHidesWhenItIsBack) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  Fish* target = TargetFish();
  auto* marker = FindObjectOfType<TargetMarker>();
  GameObject* compass = w.Find("Compass");
  Transform* inner = &w.Find("Inner")->transform();
  Vector3 centre = w.Find("CompassCenter")->transform().position();
  struct Case {
    float x;
    float angle;
  };
  for (Case c : {Case{9.0f, 180.0f}, Case{-9.0f, 0.0f}}) {
    target->SetNextPoint_(c.x, c.x);  // keeps it heading outward
    target->transform().SetPosition({c.x, centre.y, centre.z});
    marker->CheckTargetExistOnScreen();
    EXPECT_TRUE(compass->activeSelf());
    EXPECT_NEAR(compass->transform().localEulerAngles().z, c.angle, 0.5f) << c.x;
    EXPECT_NEAR(std::fmod(compass->transform().localEulerAngles().z + inner->localEulerAngles().z, 360.0f), 0.0f, 0.5f);
    Vector2 screen = ScreenOf(compass->transform().position());
    EXPECT_NEAR(screen.x, c.x > 0 ? marker->RB().x : marker->LT().x, 1.0f);
  }
  target->transform().SetPosition(centre);
  marker->CheckTargetExistOnScreen();
  EXPECT_FALSE(compass->activeSelf());
}

// The compass carries the picture of whichever fish the level's count picks, drawn from that fish's own model.
TEST(Compass, CarriesThePictureOfTheSelectedTarget) {
  for (int cleared = 0; cleared < 7; ++cleared) {
    SCOPED_TRACE("ClearedLevel " + std::to_string(cleared));
    GameplayWorld w;
    ASSERT_TRUE(LoadGameScene(w, cleared));
    w.Step(2);
    Fish* target = TargetFish();
    ASSERT_NE(target, nullptr);
    auto* model = target->gameObject().GetComponentInChildren<Model>(true);
    ASSERT_NE(model, nullptr);
    auto* picture = w.FindComponent<ui::Image>("Inner");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->texturePath(), "icons/" + model->model + ".png");
    EXPECT_NE(picture->texture(), ui::UiTextureRef{});
  }
}

// A picture that does not load leaves the compass with the one it had, and says so.
TEST(Compass, KeepsItsPictureWhenTheTargetsDoesNotLoad) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  auto* marker = FindObjectOfType<TargetMarker>();
  auto* picture = w.FindComponent<ui::Image>("Inner");
  ASSERT_NE(picture, nullptr);
  const std::string before = picture->texturePath();
  const ui::UiTextureRef texture = picture->texture();
  marker->SetTargetIcon("icons/no_such_fish.png");
  EXPECT_EQ(picture->texturePath(), before);
  EXPECT_EQ(picture->texture(), texture);
  EXPECT_TRUE(w.world.log().ContainsSubstring("cannot load \"icons/no_such_fish.png\""));
  marker->SetTargetIcon("");
  EXPECT_EQ(picture->texturePath(), before);
}

}  // namespace
}  // namespace wc::testing
