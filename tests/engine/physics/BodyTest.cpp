#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

namespace wc::testing {
namespace {

TEST_F(PhysicsTest, DynamicBodyFallsAndComesToRestOnAStaticCollider) {
  GameObject* floor = Make("Floor", {0, 0, 0});
  AddCollider<BoxCollider>(floor, false)->size = {10, 1, 10};  // top at y = 0.5
  GameObject* box = Make("Box", {0, 3, 0});
  AddCollider<BoxCollider>(box, false);
  Rigidbody* rb = AddBody(box, false, /*gravity=*/true);
  Run(3.0);
  EXPECT_NEAR(box->transform().position().y, 1.0f, 0.05f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

TEST_F(PhysicsTest, CentreOfMassFollowsAnOffsetCollider) {
  // A pendulum: the body's origin is on a world hinge, its only collider hangs one unit to the side.
  GameObject* bob = Make("Bob", {0, 0, 0});
  AddCollider<SphereCollider>(bob, false)->center = {1, 0, 0};
  Rigidbody* rb = AddBody(bob);
  auto* hinge = bob->AddComponent<HingeJoint>();
  hinge->axis = {0, 0, 1};
  Run(0.1);
  EXPECT_NEAR((rb->worldCenterOfMass() - Vector3{1, 0, 0}).magnitude(), 0, 1e-4);
  rb->useGravity = true;
  float lowest = 0;
  bob->AddComponent<FixedMover>()->step = [&](FixedMover&) { lowest = std::min(lowest, rb->worldCenterOfMass().y); };
  Run(1.0);
  // It swung down through the bottom about the hinge; the origin stayed on it.
  EXPECT_LT(lowest, -0.95f);
  EXPECT_NEAR(bob->transform().position().magnitude(), 0, 0.02f);
}

TEST_F(PhysicsTest, WritingADynamicBodysTransformMovesItAndKeepsItsVelocity) {
  GameObject* ball = Make("Ball", {0, 0, 0});
  AddCollider<SphereCollider>(ball, false);
  Rigidbody* rb = AddBody(ball);
  rb->SetVelocity({1, 0, 0});
  Run(0.2);
  ball->transform().SetPosition({10, 5, 0});
  Run(0.1);
  EXPECT_NEAR(ball->transform().position().y, 5.0f, 1e-4);
  EXPECT_GT(ball->transform().position().x, 10.0f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3);
}

TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
  GameObject* box = Make("Box", {0, 0, 0});
  AddCollider<BoxCollider>(box, false);
  Rigidbody* rb = AddBody(box, false, true);
  rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  rb->SetVelocity({1, 0, 0});
  rb->SetAngularVelocity({0, 0, 3});
  Run(0.5);
  EXPECT_NEAR(box->transform().position().y, 0.0f, 1e-5);
  EXPECT_GT(box->transform().position().x, 0.4f);
  EXPECT_NEAR(Quaternion::Angle(box->transform().rotation(), Quaternion::identity()), 0.0f, 0.1f);
}

TEST_F(PhysicsTest, AngularVelocityIsInRadiansPerSecondAndCapped) {
  GameObject* wheel = Make("Wheel", {0, 0, 0});
  AddCollider<SphereCollider>(wheel, false);
  Rigidbody* rb = AddBody(wheel);
  rb->angularDrag = 0;
  rb->SetAngularVelocity({0, Mathf::PI, 0});  // half a turn per second
  Run(0.5);
  EXPECT_NEAR(wheel->transform().eulerAngles().y, 90.0f, 1.0f);
  rb->SetAngularVelocity({0, 0, 300});
  EXPECT_NEAR(rb->angularVelocity().magnitude(), rb->maxAngularVelocity, 1e-4);
}

TEST_F(PhysicsTest, AVelocityThatIsNotFiniteIsDroppedWithOneWarning) {
  GameObject* ball = Make("Ball", {0, 0, 0});
  Rigidbody* rb = AddBody(ball);
  rb->SetVelocity({1, 0, 0});
  rb->SetVelocity({1.0f / 0.0f, 0, 0});  // a drag divided by a frame of zero seconds
  rb->SetAngularVelocity({NAN, 0, 0});
  Run(0.1);
  EXPECT_EQ(rb->velocity(), (Vector3{1, 0, 0}));
  EXPECT_TRUE(std::isfinite(ball->transform().position().x));
  EXPECT_EQ(world.log().Count("Rigidbody on 'Ball' ignored a velocity that is not finite."), 1);
  EXPECT_EQ(world.log().Lines().size(), 1u);
}

TEST_F(PhysicsTest, VelocitySetBeforeTheBodyJoinsTheWorldIsKept) {
  GameObject* ball = world.engine().CreateGameObject("Ball");
  ball->SetActive(false);
  Rigidbody* rb = AddBody(ball);
  rb->SetVelocity({0, 2, 0});
  EXPECT_EQ(rb->velocity(), (Vector3{0, 2, 0}));
  ball->SetActive(true);
  Run(0.5);
  EXPECT_NEAR(ball->transform().position().y, 2.0f * static_cast<float>(world.engine().fixedTime()), 0.01f);
}

// An arm of four bodies hanging from a kinematic shoulder: hinge, ball (cone), hinge, and a stick held by
// a fixed joint. Game code drives the hand's velocity only.
class ArmTest : public PhysicsTest {
 protected:
  struct Link {
    Joint* joint;
    Rigidbody* self;
    Rigidbody* connected;
    Vector3 connectedLocal;  // the joint's anchor in the connected body's space at rest
  };

  void SetUp() override {
    GameObject* shoulder = Make("Shoulder", {0, 0, 0});
    Rigidbody* prev = AddBody(shoulder, /*kinematic=*/true);
    const char* names[] = {"Upper", "Lower", "Hand", "Stick"};
    for (int i = 0; i < 4; ++i) {
      GameObject* o = Make(names[i], {0, -0.5f - static_cast<float>(i), 0});
      auto* capsule = AddCollider<CapsuleCollider>(o, false);
      capsule->radius = 0.1f;
      capsule->height = 0.9f;
      Rigidbody* rb = AddBody(o, false, true);
      Joint* joint = nullptr;
      if (i == 0 || i == 2) {
        auto* hinge = o->AddComponent<HingeJoint>();
        hinge->axis = {0, 0, 1};
        hinge->useLimits = i == 0;
        hinge->limitMin = -45;
        hinge->limitMax = 45;
        joint = hinge;
      } else if (i == 1) {
        joint = o->AddComponent<CharacterJoint>();
      } else {
        joint = o->AddComponent<FixedJoint>();
      }
      joint->anchor = {0, 0.5f, 0};
      joint->connectedBody = Ref<Rigidbody>(prev);
      Vector3 anchorWorld = o->transform().TransformPoint(joint->anchor);
      links.push_back({joint, rb, prev, prev->transform().InverseTransformPoint(anchorWorld)});
      prev = rb;
    }
    hand = links[2].self;
    hand->gameObject().AddComponent<FixedMover>()->step = [this](FixedMover&) {
      if (driving) hand->SetVelocity(drive);
    };
  }

  // How far each joint's two halves have drifted apart.
  float WorstGap() const {
    float worst = 0;
    for (const Link& l : links) {
      Vector3 a = l.self->transform().TransformPoint(l.joint->anchor);
      Vector3 b = l.connected->transform().TransformPoint(l.connectedLocal);
      worst = std::max(worst, (a - b).magnitude());
    }
    return worst;
  }

  std::vector<Link> links;
  Rigidbody* hand = nullptr;
  Vector3 drive{};
  bool driving = false;
};

TEST_F(ArmTest, DrivingOneBodysVelocitySwingsTheChainAndKeepsItConnected) {
  Run(0.2);
  EXPECT_EQ(physics.JointCount(), 4);
  EXPECT_LT(WorstGap(), 0.01f);
  drive = {3, 1, 0};
  driving = true;
  Run(0.6);
  float upperAngle = Quaternion::Angle(links[0].self->transform().rotation(), Quaternion::identity());
  EXPECT_GT(upperAngle, 10.0f);  // the upper arm swung though only the hand was driven
  EXPECT_GT(links[3].self->transform().position().x, 0.5f);  // the stick came along
  EXPECT_LT(WorstGap(), 0.05f);
  // Yanked hard the other way: a velocity forced every step overpowers the soft limit, but the chain stays
  // one piece. Let go, the limit wins back within half a second and holds while the arm swings freely.
  drive = {-8, 4, 0};
  Run(1.0);
  EXPECT_LT(WorstGap(), 0.1f);
  driving = false;
  Run(0.5);
  float worstGap = 0, worstAngle = 0;
  hand->gameObject().AddComponent<FixedMover>()->step = [&](FixedMover&) {
    worstGap = std::max(worstGap, WorstGap());
    worstAngle = std::max(worstAngle, std::fabs(Mathf::DeltaAngle(0, links[0].self->transform().eulerAngles().z)));
  };
  Run(1.5);
  EXPECT_LT(worstGap, 0.06f);
  EXPECT_LT(worstAngle, 45.0f + 6.0f);
  EXPECT_GT(worstAngle, 30.0f);  // it did swing
  for (const Link& l : links) {
    Vector3 p = l.self->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

TEST_F(ArmTest, RemovingABodyDropsItsJointsAndRestoringItRemakesThem) {
  Run(0.1);
  links[1].self->gameObject().SetActive(false);
  Run(0.1);
  EXPECT_EQ(physics.JointCount(), 2);  // the cone joint went with its body, and so did the hand's hinge to it
  links[1].self->gameObject().SetActive(true);
  Run(0.1);
  EXPECT_EQ(physics.JointCount(), 4);
}

TEST_F(PhysicsTest, AJointWithoutABodyOnItsObjectWarnsOnce) {
  GameObject* o = Make("Loose", {0, 0, 0});
  o->AddComponent<HingeJoint>();
  Run(0.2);
  EXPECT_EQ(world.log().Count("HingeJoint on 'Loose' needs a Rigidbody on the same object; it does nothing until it has one."), 1);
}

TEST_F(PhysicsTest, InvalidShapeValuesWarnAndStillBuild) {
  GameObject* o = Make("Odd", {0, 0, 0});
  auto* box = AddCollider<BoxCollider>(o, true);
  box->size = {NAN, -1, 0};
  auto* log = o->AddComponent<TriggerLog>();
  GameObject* probe = Make("Probe", {0, 0, 0});
  AddCollider<SphereCollider>(probe, true);
  Run(0.1);
  EXPECT_TRUE(world.log().ContainsSubstring("BoxCollider on 'Odd' has a size"));
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Probe"}));
}

}  // namespace
}  // namespace wc::testing
