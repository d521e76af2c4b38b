/*
 * Casts rays along +z at three colliders in a row and checks which one is reported. An excluded
 * box stands at z = 2, a trigger sphere on layer 10 at z = 5 and a solid box at z = 10, so
 * changing the mask, the trigger flag or the length changes the answer.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace wc::testing {
namespace {

class RaycastTest : public PhysicsTest {
 protected:
  void SetUp() override {
    near = Make("Near", {0, 0, 5}, 10);
    AddCollider<SphereCollider>(near, true);
    far = Make("Far", {0, 0, 10}, 0);
    AddCollider<BoxCollider>(far, false)->size = {2, 2, 2};
    GameObject* hidden = Make("Hidden", {0, 0, 2}, 2);  // "Ignore Raycast"
    AddCollider<BoxCollider>(hidden, false);
  }
  GameObject* near = nullptr;
  GameObject* far = nullptr;
};

TEST_F(RaycastTest, HitsTheNearestColliderOnTheMask) {
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), near);
  // The sphere's surface is half a unit in front of its centre at z = 5.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-3);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3);

  // Taking layer 10 out of the mask lets the ray through to the box, whose front face is at 10 - 1
  // = 9.
  hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, PhysicsWorld::kDefaultRaycastLayers & ~(1u << 10));
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), far);
  EXPECT_NEAR(hit->distance, 9.0f, 1e-3);

  hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, PhysicsWorld::kDefaultRaycastLayers, /*hitTriggers=*/false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), far);

  // The ray ends at 4, short of the sphere's surface at 4.5.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 4.0f));
  // A zero direction gives no hit rather than an error.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 1, 0}));
}

TEST_F(RaycastTest, SeesTransformsMovedSinceTheLastStepAndBodyShapes) {
  // The body is added after SetUp and no step follows, so the ray has to find the box with its new
  // body as well.
  far->AddComponent<Rigidbody>()->useGravity = false;
  near->transform().SetPosition({0, 3, 5});  // out of the ray, no step in between
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->gameObject(), far);
  EXPECT_EQ(hit->rigidbody(), far->GetComponent<Rigidbody>());
}

}  // namespace
}  // namespace wc::testing
