/*
 * Moves an object that carries a TrailRenderer and checks which points the trail records, keeps
 * and drops. The fixture loads one scene with a 0.5 s trail and a 0.1 unit minimum spacing, and
 * each test sets the position first and then steps the world, as the trail samples the transform
 * during a step.
 */
#include <gtest/gtest.h>

#include "engine/fx/FxComponents.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

class TrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
    RegisterFxComponents(Context::Current().Get<ComponentRegistry>());
    world.AddScene("T", R"({"objects": [{"name": "Finger", "components": [{"type": "TrailRenderer",
      "time": 0.5, "minVertexDistance": 0.1}]}]})");
    ASSERT_TRUE(world.Load("T"));
    finger = world.Find("Finger");
    trail = finger->GetComponent<TrailRenderer>();
  }
  TestWorld world;
  // Both pointers are set in SetUp and belong to the loaded scene, not to the fixture.
  GameObject* finger = nullptr;
  TrailRenderer* trail = nullptr;
};

TEST_F(TrailTest, FollowsTheTransformAndAgesOut) {
  // Each move of 0.2 units exceeds the 0.1 spacing, so five steps add at least five points; a
  // starting point may come on top.
  for (int i = 1; i <= 5; ++i) {
    finger->transform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
    world.Step();
  }
  EXPECT_GE(trail->positionCount(), 5);
  EXPECT_EQ(trail->GetPosition(trail->positionCount() - 1), (Vector3{1.0f, 0, 0}));
  std::vector<SpriteBatch> out;
  trail->AppendGeometry(ViewBasis{{0, 0, -10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(out[0].vertices.empty());
  // Standing still: old points die, only the one under the finger is left.
  world.StepSeconds(0.6);
  EXPECT_EQ(trail->positionCount(), 1);
}

TEST_F(TrailTest, SmallMovesAddNoPointsAndClearDropsAll) {
  // This first step lets the trail record its starting point, so n is a settled count to compare
  // with.
  world.Step();
  int n = trail->positionCount();
  // Half the minimum spacing, so the step must not add a point.
  finger->transform().SetPosition({0.05f, 0, 0});
  world.Step();
  EXPECT_EQ(trail->positionCount(), n);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  // A jump after a clear leaves no streak back to the old place.
  finger->transform().SetPosition({5, 0, 0});
  world.Step();
  ASSERT_EQ(trail->positionCount(), 1);
  EXPECT_EQ(trail->GetPosition(0), (Vector3{5, 0, 0}));
}

}  // namespace
}  // namespace wc::testing
