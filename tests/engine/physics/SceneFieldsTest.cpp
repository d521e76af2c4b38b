/*
 * Loads physics components from scene JSON and checks that their fields, references and counts
 * arrive intact. The fixture registers the component types before any scene is loaded, as the
 * loader finds them by name. The last test reverses the usual order and creates the physics world
 * after the scene.
 */
#include "engine/physics/PhysicsComponents.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace wc::testing {
namespace {

class PhysicsSceneTest : public PhysicsTest {
 protected:
  void SetUp() override { RegisterPhysicsComponents(ComponentRegistry::Global()); }
};

TEST_F(PhysicsSceneTest, SceneFilesConfigureEveryComponent) {
  // The ids exist for the references: 2 is the shoulder's Rigidbody and 1 is the object that holds
  // it. The hinge uses the first form, the cone joint the second, and the fixed joint an explicit
  // null.
  world.AddScene("Arm", R"({"objects": [
    {"id": 1, "name": "Shoulder", "layer": 8, "components": [
      {"type": "Rigidbody", "id": 2, "isKinematic": true, "mass": 3, "drag": 0.5, "angularDrag": 1,
       "useGravity": false, "maxAngularVelocity": 20, "constraints": "FreezeRotation"},
      {"type": "CapsuleCollider", "radius": 0.2, "height": 1.5, "direction": 0, "center": [0, 1, 0]}]},
    {"id": 3, "name": "Elbow", "transform": {"position": [0, -1, 0]}, "components": [
      {"type": "Rigidbody"},
      {"type": "SphereCollider", "radius": 0.3, "isTrigger": true},
      {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 0.5, 0]},
      {"type": "HingeJoint", "connectedBody": {"ref": 2}, "anchor": [0, 0.5, 0], "axis": [0, 0, 1],
       "useLimits": true, "limitMin": -30, "limitMax": 60, "enableCollision": true},
      {"type": "CharacterJoint", "connectedBody": {"ref": 1}, "swingAxis": [1, 0, 0], "twistLimit": 10,
       "swing1Limit": 20, "swing2Limit": 30, "autoConfigureConnectedAnchor": false, "connectedAnchor": [0, -1, 0]},
      {"type": "FixedJoint", "connectedBody": null}]}]})");
  // The lines below use the results of Find unchecked, so a failed load has to end the test here.
  ASSERT_TRUE(world.Load("Arm"));
  auto* shoulder = world.Find("Shoulder")->GetComponent<Rigidbody>();
  EXPECT_TRUE(shoulder->isKinematic);
  EXPECT_FLOAT_EQ(shoulder->mass, 3);
  EXPECT_FLOAT_EQ(shoulder->drag, 0.5f);
  EXPECT_FLOAT_EQ(shoulder->angularDrag, 1);
  EXPECT_FALSE(shoulder->useGravity);
  EXPECT_FLOAT_EQ(shoulder->maxAngularVelocity, 20);
  EXPECT_EQ(shoulder->constraints, RigidbodyConstraints::FreezeRotation);
  auto* capsule = world.Find("Shoulder")->GetComponent<CapsuleCollider>();
  EXPECT_EQ(capsule->direction, 0);
  EXPECT_FLOAT_EQ(capsule->height, 1.5f);
  EXPECT_EQ(capsule->center, (Vector3{0, 1, 0}));

  GameObject* elbow = world.Find("Elbow");
  EXPECT_TRUE(elbow->GetComponent<SphereCollider>()->isTrigger);
  EXPECT_EQ(elbow->GetComponent<BoxCollider>()->size, (Vector3{1, 2, 3}));
  auto* hinge = elbow->GetComponent<HingeJoint>();
  EXPECT_EQ(hinge->connectedBody.Get(), shoulder);
  EXPECT_TRUE(hinge->useLimits);
  EXPECT_FLOAT_EQ(hinge->limitMax, 60);
  EXPECT_TRUE(hinge->enableCollision);
  auto* cone = elbow->GetComponent<CharacterJoint>();
  EXPECT_EQ(cone->connectedBody.Get(), shoulder);  // an object reference stands for its Rigidbody
  EXPECT_FALSE(cone->autoConfigureConnectedAnchor);
  EXPECT_FLOAT_EQ(cone->swing2Limit, 30);
  EXPECT_TRUE(elbow->GetComponent<FixedJoint>()->connectedBody.IsEmpty());

  world.Step(3);
  // Two bodies; a capsule, a sphere and a box; and three joints. The fixed joint counts although
  // it has no connected body.
  EXPECT_EQ(physics.BodyCount(), 2);
  EXPECT_EQ(physics.ColliderCount(), 3);
  EXPECT_EQ(physics.JointCount(), 3);
}

// A field that belongs to another collider type must fail the load and be named in the log, so a
// misspelt or misplaced field cannot go unnoticed.
TEST_F(PhysicsSceneTest, AnUnknownFieldStopsTheLoad) {
  world.AddScene("Bad", R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "radius": 1}]}]})");
  EXPECT_FALSE(world.Load("Bad"));
  EXPECT_TRUE(world.log().ContainsSubstring("radius"));
}

// A plain TEST, because the PhysicsTest fixture adds its physics world before any scene can be
// loaded. It therefore has to register the components itself.
TEST(PhysicsWorldStart, AWorldCreatedAfterASceneLoadedTakesItsComponents) {
  RegisterPhysicsComponents(ComponentRegistry::Global());
  TestWorld world;
  world.AddScene("Two", R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]})");
  ASSERT_TRUE(world.Load("Two"));
  PhysicsWorld physics;
  // Declared after physics, so it is destroyed before the world it refers to.
  Registration physicsModule = world.engine().AddModule(ModulePhase::Simulation, physics);
  // Counted before any step: the components already in the scene must be picked up while the
  // module is being added.
  EXPECT_EQ(physics.BodyCount(), 1);
  EXPECT_EQ(physics.ColliderCount(), 1);
  world.StepSeconds(0.5);
  // The JSON leaves useGravity out, so the fall also shows that a body has gravity unless told
  // otherwise.
  EXPECT_LT(world.Find("A")->transform().position().y, -0.5f);  // falling
}

}  // namespace
}  // namespace wc::testing
