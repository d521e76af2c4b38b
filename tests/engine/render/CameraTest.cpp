/*
 * Checks the camera's conversions between world and screen against geometry worked out by hand,
 * against each other and against a separate projector. The fixture loads one perspective and one
 * orthographic camera on a 540 by 960 screen, whose centre is (270, 480). Screen points have y
 * growing upwards and carry in z the depth along the camera's forward axis. The screen size is
 * shared state that the conversions read, so a test that changes it sets it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screen.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  // The Camera component type is registered before the scene is loaded, since the scene's JSON
  // refers to it by name.
  void SetUp() override {
    RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
    Screen::SetSize(540, 960);
    world.AddScene("C", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 1, -10], "rotation": [10, 20, 0]},
       "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"name": "Ortho", "transform": {"position": [2, 3, -5], "rotation": [0, -30, 0]},
       "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 4}]}]})");
    ASSERT_TRUE(world.Load("C"));
    perspective = Camera::main();
    ortho = world.Find("Ortho")->GetComponent<Camera>();
    ASSERT_NE(perspective, nullptr);
  }
  TestWorld world;
  // Both point at components of objects in the world above and own nothing.
  Camera* perspective = nullptr;
  Camera* ortho = nullptr;
};

TEST_F(CameraTest, PointAheadIsTheScreenCentreAndAxesGrowRightAndUp) {
  Transform& t = perspective->transform();
  Vector3 ahead = t.position() + t.forward() * 7;
  Vector3 s = perspective->WorldToScreenPoint(ahead);
  EXPECT_NEAR(s.x, 270, 1e-3);
  EXPECT_NEAR(s.y, 480, 1e-3);
  EXPECT_NEAR(s.z, 7, 1e-4);
  Vector3 upRight = perspective->WorldToScreenPoint(ahead + t.right() + t.up());
  EXPECT_GT(upRight.x, 270);
  EXPECT_GT(upRight.y, 480);
  // The top edge of the view at distance d is d * tan(fov/2) above the axis.
  Vector3 top = perspective->WorldToScreenPoint(ahead + t.up() * (7 * std::tan(30 * Mathf::Deg2Rad)));
  EXPECT_NEAR(top.y, 960, 1e-2);
  // A point behind the camera is told apart by its negative z, so callers must look at z before
  // using x and y.
  EXPECT_LT(perspective->WorldToScreenPoint(t.position() - t.forward()).z, 0);
}

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
  const Vector3 points[] = {{0, 0, 0}, {1.5f, -2, 3}, {-4, 2.5f, 8}, {0.3f, 0.1f, -2}};
  for (Camera* cam : {perspective, ortho}) {
    for (Vector3 p : points) {
      Vector3 s = cam->WorldToScreenPoint(p);
      // Points not beyond the near plane are skipped, as the way back is only checked for what the
      // camera can show.
      if (s.z <= cam->nearClipPlane) continue;
      Vector3 back = cam->ScreenToWorldPoint(s);
      EXPECT_NEAR(Vector3::Distance(back, p), 0, 1e-3) << (cam->orthographic ? "ortho" : "persp");
      // The ray under that screen point passes through the point.
      Ray ray = cam->ScreenPointToRay({s.x, s.y});
      Vector3 toP = p - ray.origin;
      // The dot product is the distance to the point's foot on the ray, which holds only if the
      // ray's direction has unit length.
      float along = Vector3::Dot(toP, ray.direction);
      EXPECT_NEAR(Vector3::Distance(ray.GetPoint(along), p), 0, 1e-3);
    }
  }
}

TEST_F(CameraTest, AgreesWithTheUisPlainProjector) {
  PerspectiveProjector plain;
  plain.position = perspective->transform().position();
  plain.rotation = perspective->transform().rotation();
  plain.fieldOfView = perspective->fieldOfView;
  Vector3 p{1, 2, 3};
  Vector3 a = perspective->WorldToScreenPoint(p), b = plain.WorldToScreenPoint(p);
  // Only x and y are compared, so the two need not agree on what z means.
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST_F(CameraTest, ProjectionMatrixMatchesWorldToScreen) {
  Vector3 p{0.7f, 1.3f, 2.0f};
  Matrix4x4 vp = perspective->projectionMatrix() * perspective->worldToCameraMatrix();
  Vector3 ndc = vp.MultiplyPoint(p);
  Vector3 s = perspective->WorldToScreenPoint(p);
  // Clip coordinates run from -1 to 1, so adding 1 and multiplying by half the screen size gives
  // pixels: -1 becomes 0, 0 becomes 270 and 1 becomes 540.
  EXPECT_NEAR((ndc.x + 1) * 270, s.x, 1e-2);
  EXPECT_NEAR((ndc.y + 1) * 480, s.y, 1e-2);
}

// A view narrower than the one a scene was framed for keeps that view's width, grows from the edge its
// anchor keeps, and its projection agrees with its conversions; a wider one is a plain camera.
TEST_F(CameraTest, ANarrowViewKeepsTheReferenceWidthAndGrowsFromItsAnchor) {
  // The first three cases differ only in the anchor, the fourth is narrower still, and 720x720 is
  // wider than the 540:960 reference.
  struct Case {
    int width, height;
    float anchor;
  } cases[] = {{390, 844, 0.0f}, {390, 844, 0.5f}, {390, 844, 1.0f}, {300, 960, 0.0f}, {720, 720, 0.0f}};
  for (const Case& c : cases) {
    Screen::SetSize(c.width, c.height);
    Camera& cam = *perspective;
    cam.referenceAspect = 540.0f / 960.0f;
    cam.verticalAnchor = c.anchor;
    Transform& t = cam.transform();
    const float d = 7, tanHalf = std::tan(30 * Mathf::Deg2Rad);
    Vector3 ahead = t.position() + t.forward() * d;
    // The reference view's corners at distance d.
    float halfW = d * tanHalf * 540.0f / 960.0f, halfH = d * tanHalf;
    Vector3 bottomRight = cam.WorldToScreenPoint(ahead + t.right() * halfW - t.up() * halfH);
    Vector3 topRight = cam.WorldToScreenPoint(ahead + t.right() * halfW + t.up() * halfH);
    // Compares the aspect ratios by cross-multiplying in integers, which avoids rounding: for
    // 390x844 it is 374400 < 455760, so narrow.
    const bool narrow = c.width * 960 < 540 * c.height;
    std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " anchor " + std::to_string(c.anchor);
    if (narrow) {
      EXPECT_NEAR(bottomRight.x, c.width, 1e-2) << what;  // the reference width fills the view
      // The height left over once the reference view is scaled to fill the width. At 390x844 the
      // reference takes 390 * 960 / 540 = 693.3 pixels, so about 150.7 are extra; anchor 0.5 puts
      // 75.3 of them below it and anchor 1 all of them.
      float grown = c.height - (topRight.y - bottomRight.y);
      EXPECT_GT(grown, 1) << what;
      EXPECT_NEAR(bottomRight.y, grown * c.anchor, 1e-2) << what;  // 0: the bottom edge stays at the bottom
    } else {
      EXPECT_NEAR(topRight.y, c.height, 1e-2) << what;  // wider: the height is the reference's
      // At 720x720 the reference's right edge lands at 360 + 360 * 0.5625 = 562.5, leaving extra
      // view beside it.
      EXPECT_LT(bottomRight.x, c.width) << what;
    }
    Vector3 p{0.7f, 1.3f, 2.0f};
    Vector3 ndc = (cam.projectionMatrix() * cam.worldToCameraMatrix()).MultiplyPoint(p);
    Vector3 s = cam.WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * c.width, s.x, 1e-2) << what;
    EXPECT_NEAR((ndc.y + 1) * 0.5f * c.height, s.y, 1e-2) << what;
    Ray r = cam.ScreenPointToRay({s.x, s.y});
    // The distance 3 is arbitrary: every point of the ray must project back to the pixel it was
    // cast from.
    Vector3 back = cam.WorldToScreenPoint(r.GetPoint(3));
    EXPECT_NEAR(back.x, s.x, 1e-2) << what;
    EXPECT_NEAR(back.y, s.y, 1e-2) << what;
    Vector3 w = cam.ScreenToWorldPoint({s.x, s.y, s.z});
    EXPECT_NEAR(Vector3::Distance(w, p), 0, 1e-3) << what;
  }
  // The size outlives this test, so the usual one is put back for whatever runs next.
  Screen::SetSize(540, 960);
}

}  // namespace
}  // namespace wc::testing
