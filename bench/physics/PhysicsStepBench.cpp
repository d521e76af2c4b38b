// One fixed physics step of the game scene's physics: an arm of 8 jointed bodies hanging from a kinematic
// shoulder (nested in the hierarchy, as scene files build it) with a stick-tip trigger, 12 swimming fish
// triggers and one screen volume. Side by side with a bare Bullet world holding the same bodies, moved the
// same way, stepping alone (no transforms, no trigger bookkeeping).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Both benchmarks read these constants and the three motion functions below, so a change here
// moves both worlds alike and keeps the comparison fair.
constexpr int kArmBodies = 8;
constexpr int kFish = 12;
constexpr float kStep = 0.02f;
constexpr float kLink = 0.4f;

// Fish swim left and right across the screen volume, turning at its edges.
float FishX(int fish, int step) {
  // Each fish is one unit of phase ahead of the one before: at step 0, fish 0 is at x = 0 and fish
  // 1 at 3 * sin(0.7), about 1.93. The swing reaches 3 while the screen box ends at 2.5, so fish
  // leave the volume and enter it again during the run.
  float phase = static_cast<float>(step) * 0.02f + static_cast<float>(fish);
  return 3.0f * std::sin(phase * 0.7f);
}
float FishY(int fish) { return -1.0f - 0.25f * static_cast<float>(fish); }

// The drive a drag gives the arm's end point.
wc::Vector3 Drive(int step) {
  float t = static_cast<float>(step) * kStep;
  return {4.0f * std::cos(t * 2.0f), 3.0f * std::sin(t * 3.0f), 0};
}

// Builds the arm from the shoulder down, each link a child of the one above, then adds the
// triggers and times one complete step through the engine's components.
void BM_PhysicsWorldStep(benchmark::State& state) {
  using namespace wc;
  Log::SetConsoleEnabled(false);
  Engine engine;
  PhysicsWorld physics;

  GameObject* shoulder = engine.CreateGameObject("Shoulder");
  shoulder->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
  Rigidbody* prev = shoulder->AddComponent<Rigidbody>();
  prev->isKinematic = true;
  Rigidbody* end = nullptr;
  for (int i = 0; i < kArmBodies; ++i) {
    GameObject* o = engine.CreateGameObject("Arm" + std::to_string(i), &prev->transform());
    o->layer = 8;
    // A world position, set after parenting: link 0 sits at y = -0.4 and link 7 at y = -3.2.
    o->transform().SetPosition({0, -kLink * static_cast<float>(i + 1), 0});
    auto* capsule = o->AddComponent<CapsuleCollider>();
    capsule->radius = 0.05f;
    capsule->height = kLink * 0.9f;
    // The capsule hangs between this link's origin and the one above. It is 0.36 long on a 0.4
    // link, which leaves a gap of 0.04 between neighbours.
    capsule->center = {0, kLink * 0.5f, 0};
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    Joint* joint = nullptr;
    // Cycles through the joint kinds: links 0, 3 and 6 get hinges, 1, 4 and 7 character joints, 2
    // and 5 fixed joints. The bare world must use the same cycle.
    if (i % 3 == 0) {
      auto* hinge = o->AddComponent<HingeJoint>();
      hinge->axis = {0, 0, 1};
      hinge->useLimits = true;
      hinge->limitMin = -90;
      hinge->limitMax = 90;
      joint = hinge;
    } else if (i % 3 == 1) {
      joint = o->AddComponent<CharacterJoint>();
    } else {
      joint = o->AddComponent<FixedJoint>();
    }
    // One link above this origin is the origin of the previous body, so for link 0 the joint sits
    // at the shoulder, -0.4 + 0.4 = 0.
    joint->anchor = {0, kLink, 0};
    joint->connectedBody = Ref<Rigidbody>(prev);
    // Moved on only after the joint has taken the previous body; earlier, the link would be joined
    // to itself.
    prev = rb;
    end = rb;
  }
  GameObject* tip = engine.CreateGameObject("Tip", &end->transform());
  tip->layer = 9;
  tip->transform().SetLocalPosition({0, -0.1f, 0});
  tip->AddComponent<SphereCollider>()->isTrigger = true;
  tip->GetComponent<SphereCollider>()->radius = 0.1f;

  std::vector<Transform*> fish;
  for (int i = 0; i < kFish; ++i) {
    GameObject* f = engine.CreateGameObject("Fish" + std::to_string(i));
    f->layer = 10;
    f->transform().SetPosition({FishX(i, 0), FishY(i), 0});
    auto* c = f->AddComponent<CapsuleCollider>();
    c->isTrigger = true;
    c->radius = 0.1f;
    c->height = 0.5f;
    c->direction = 0;
    fish.push_back(&f->transform());
  }
  GameObject* screen = engine.CreateGameObject("Screen");
  screen->layer = 12;
  screen->transform().SetPosition({0, -2, 0});
  auto* volume = screen->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {5, 5, 2};

  int step = 0;
  auto one = [&] {
    // Inputs come before the step, and the counter rises last, so step n sees the same fish
    // positions and drive in both worlds.
    for (int i = 0; i < kFish; ++i) fish[static_cast<std::size_t>(i)]->SetPosition({FishX(i, step), FishY(i), 0});
    end->SetVelocity(Drive(step));
    physics.PhysicsStep(kStep);
    physics.AfterPhysicsStep();
    ++step;
  };
  for (int i = 0; i < 50; ++i) one();  // joints made, shapes built, overlaps found
  for (auto _ : state) one();
  state.counters["bodies"] = physics.BodyCount();
  state.counters["colliders"] = physics.ColliderCount();
  state.counters["joints"] = physics.JointCount();
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

// The same set-up built straight on Bullet.
void BM_BareBulletStep(benchmark::State& state) {
  // Bullet does not own what is added to its world, so the vectors below keep shapes, bodies and
  // constraints alive. They are declared after the world and are therefore destroyed before it,
  // which is why the end of this function takes everything out by hand.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));

  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;
  // Bullet pairs two objects only if each one's mask holds the other's group, so the table is
  // symmetric: arm links meet layers 0 and 8, the tip meets fish, and fish meet the tip and the
  // screen.
  auto layerMask = [](int layer) -> int {
    switch (layer) {
      case 8: return 1 << 0 | 1 << 8;
      case 9: return 1 << 10;
      case 10: return 1 << 9 | 1 << 12;
      case 12: return 1 << 10;
      default: return 1 << 0 | 1 << 8;
    }
  };

  // Bullet boxes take half extents, so 0.1 here is the 0.2 box of the other benchmark.
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.1f, 0.1f, 0.1f)));
  auto shoulder = std::make_unique<btRigidBody>(0.0f, nullptr, shapes.back().get());
  shoulder->setCollisionFlags(shoulder->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  shoulder->setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(shoulder.get(), 1, layerMask(0));
  btRigidBody* prev = shoulder.get();
  objects.push_back(std::move(shoulder));
  btRigidBody* end = nullptr;
  for (int i = 0; i < kArmBodies; ++i) {
    // Bullet's capsule height leaves out the two round ends: 0.36 - 2 * 0.05 = 0.26.
    shapes.push_back(std::make_unique<btCapsuleShape>(0.05f, kLink * 0.9f - 0.1f));
    btVector3 inertia;
    shapes.back()->calculateLocalInertia(1.0f, inertia);
    auto body = std::make_unique<btRigidBody>(1.0f, nullptr, shapes.back().get(), inertia);
    // The body sits at its capsule's centre, half a link above the object's origin.
    btVector3 centre(0, -kLink * static_cast<float>(i + 1) + kLink * 0.5f, 0);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
    // Bullet scales velocity by (1 - damping) to the power of the time step, so this value gives a
    // decay of exp(-0.05) per second, about 5 percent.
    body->setDamping(0, 1 - std::exp(-0.05f));
    world.addRigidBody(body.get(), 1 << 8, layerMask(8));
    // The joint is at the top of the link, and the two frames express that one world point in each
    // body's own space. For link 1 it is y = -0.4, which is +0.2 from its own centre and -0.2 from
    // the centre of link 0.
    btTransform jointWorld(btQuaternion::getIdentity(), centre + btVector3(0, kLink * 0.5f, 0));
    btTransform frameA = body->getWorldTransform().inverse() * jointWorld;
    btTransform frameB = prev->getWorldTransform().inverse() * jointWorld;
    if (i % 3 == 0) {
      // Bullet hinges turn about the z axis of their frames, so identity gives the same axis as
      // {0, 0, 1} above.
      btMatrix3x3 zAxis = btMatrix3x3::getIdentity();
      auto hinge = std::make_unique<btHingeConstraint>(*body, *prev, btTransform(zAxis, frameA.getOrigin()),
                                                       btTransform(zAxis, frameB.getOrigin()), false);
      hinge->setLimit(-SIMD_HALF_PI, SIMD_HALF_PI);
      constraints.push_back(std::move(hinge));
    } else if (i % 3 == 1) {
      auto cone = std::make_unique<btConeTwistConstraint>(*body, *prev, frameA, frameB);
      cone->setLimit(40 * SIMD_RADS_PER_DEG, 40 * SIMD_RADS_PER_DEG, 20 * SIMD_RADS_PER_DEG);
      constraints.push_back(std::move(cone));
    } else {
      constraints.push_back(std::make_unique<btFixedConstraint>(*body, *prev, frameA, frameB));
    }
    // True turns off collision between the joined pair. Without it the first capsule, whose top is
    // at y = -0.02, would be pushed out of the shoulder box, which reaches down to -0.1.
    world.addConstraint(constraints.back().get(), true);
    prev = body.get();
    end = body.get();
    objects.push_back(std::move(body));
  }

  auto trigger = [&](btCollisionShape* shape, int layer, btVector3 at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    // Without contact response an overlap is still detected but pushes nothing, as a trigger
    // needs.
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o->setActivationState(DISABLE_DEACTIVATION);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    world.addCollisionObject(o.get(), 1 << layer, layerMask(layer));
    btCollisionObject* raw = o.get();
    objects.push_back(std::move(o));
    return raw;
  };
  shapes.push_back(std::make_unique<btSphereShape>(0.1f));
  btCollisionObject* tip = trigger(shapes.back().get(), 9, end->getWorldTransform().getOrigin());
  // 0.3 between the round ends plus 2 * 0.1 makes the full length of 0.5. All the fish share this
  // one shape.
  shapes.push_back(std::make_unique<btCapsuleShapeX>(0.1f, 0.3f));
  btCollisionShape* fishShape = shapes.back().get();
  std::vector<btCollisionObject*> fish;
  for (int i = 0; i < kFish; ++i) fish.push_back(trigger(fishShape, 10, btVector3(FishX(i, 0), FishY(i), 0)));
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(2.5f, 2.5f, 1)));
  trigger(shapes.back().get(), 12, btVector3(0, -2, 0));

  int step = 0;
  auto one = [&] {
    for (int i = 0; i < kFish; ++i)
      fish[static_cast<std::size_t>(i)]->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), btVector3(FishX(i, step), FishY(i), 0)));
    // This object has no parent to follow, so it is placed by hand. The body's centre is 0.2 above
    // the link's origin and the tip 0.1 below that origin, hence -0.3.
    tip->setWorldTransform(end->getWorldTransform() * btTransform(btQuaternion::getIdentity(), btVector3(0, -kLink * 0.5f - 0.1f, 0)));
    wc::Vector3 d = Drive(step);
    end->setLinearVelocity(btVector3(d.x, d.y, d.z));
    // Setting a velocity does not wake a sleeping body, so the arm is woken each step to keep the
    // work constant.
    end->activate(true);
    // With zero substeps Bullet advances by exactly the given time in one step, instead of
    // collecting time towards its own fixed step.
    world.stepSimulation(kStep, 0);
    ++step;
  };
  // The same 50 untimed steps as above, so both timed loops begin at step 50 with contacts already
  // found.
  for (int i = 0; i < 50; ++i) one();
  for (auto _ : state) one();

  // Constraints go first because they refer to the bodies. The objects must leave before their
  // vector frees them, or the world's destructor would reach freed memory.
  for (auto& c : constraints) world.removeConstraint(c.get());
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
