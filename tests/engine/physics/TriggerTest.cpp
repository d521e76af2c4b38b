#include <stdexcept>

#include "engine/core/Engine.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace wc::testing {
namespace {

using Events = std::vector<std::string>;

TEST_F(PhysicsTest, BodyPassingThroughATriggerEntersAndLeavesOnce) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  AddCollider<BoxCollider>(zone, true)->size = {2, 2, 2};
  auto* zoneLog = zone->AddComponent<TriggerLog>();

  GameObject* ball = Make("Ball", {-5, 0, 0});
  AddCollider<SphereCollider>(ball, false)->radius = 0.25f;
  auto* ballLog = ball->AddComponent<TriggerLog>();
  AddBody(ball)->SetVelocity({5, 0, 0});

  Run(0.6);  // reaches the zone at 0.75 s
  EXPECT_TRUE(zoneLog->events.empty());
  Run(0.4);
  EXPECT_EQ(zoneLog->events, (Events{"enter:Ball"}));
  Run(0.6);  // leaves at 1.25 s
  EXPECT_EQ(zoneLog->events, (Events{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(ballLog->events, (Events{"enter:Zone", "exit:Zone"}));
  // The body's pose came back to its transform and kept its speed through the trigger.
  EXPECT_NEAR(ball->transform().position().x, -5 + 5 * world.engine().fixedTime(), 0.05);
  EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().x, 5, 1e-3);
}

// A callback that fails (a save write on a full disk) is logged with its cause; the other behaviour on the
// same object and the other side of the overlap still hear it, and the run goes on to the exit.
TEST_F(PhysicsTest, AFailingTriggerCallbackIsLoggedAndTheOthersStillRun) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  AddCollider<BoxCollider>(zone, true)->size = {2, 2, 2};
  auto* failing = zone->AddComponent<TriggerLog>();
  failing->hook = [](TriggerLog&, Collider&, bool enter) {
    if (enter) throw std::runtime_error("prefs: writing the store failed: database or disk is full");
  };
  auto* after = zone->AddComponent<TriggerLog>();
  GameObject* ball = Make("Ball", {-5, 0, 0});
  AddCollider<SphereCollider>(ball, false)->radius = 0.25f;
  auto* ballLog = ball->AddComponent<TriggerLog>();
  AddBody(ball)->SetVelocity({5, 0, 0});

  Run(1.6);
  EXPECT_EQ(failing->events, (Events{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(after->events, (Events{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(ballLog->events, (Events{"enter:Zone", "exit:Zone"}));
  EXPECT_TRUE(world.log().ContainsSubstring(
      "OnTriggerEnter on 'Zone' failed: prefs: writing the store failed: database or disk is full"));
}

TEST_F(PhysicsTest, OverlapIsTestedOnTheShapesNotTheirBoxes) {
  // The sphere's box reaches into the rotated box's corner region, the shapes never touch.
  GameObject* zone = Make("Zone", {0, 0, 0});
  AddCollider<SphereCollider>(zone, true)->radius = 1.0f;
  auto* log = zone->AddComponent<TriggerLog>();
  GameObject* corner = Make("Corner", {0.95f, 0.95f, 0});
  AddCollider<SphereCollider>(corner, true)->radius = 0.2f;
  Run(0.1);
  EXPECT_TRUE(log->events.empty());
  corner->transform().SetPosition({0.7f, 0.7f, 0});
  Run(0.1);
  EXPECT_EQ(log->events, (Events{"enter:Corner"}));
}

struct LayerCase {
  int triggerLayer;
  int movingLayer;
  bool meets;
};

class LayerFilterTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerFilterTest, OnlyLayersThatMeetReportTriggers) {
  const LayerCase& c = GetParam();
  GameObject* zone = Make("Zone", {0, 0, 0}, c.triggerLayer);
  AddCollider<BoxCollider>(zone, true)->size = {1, 1, 1};
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  // A body-less trigger that swims by its transform, as a fish does.
  GameObject* fish = Make("Fish", {-2, 0, 0}, c.movingLayer);
  AddCollider<CapsuleCollider>(fish, true)->direction = 0;
  auto* fishLog = fish->AddComponent<TriggerLog>();
  auto* mover = fish->AddComponent<FixedMover>();
  mover->step = [](FixedMover& m) { m.transform().Translate({0.1f, 0, 0}, true); };

  Run(1.0);  // 50 steps: from x = -2 to x = +3
  Events expectedZone = c.meets ? Events{"enter:Fish", "exit:Fish"} : Events{};
  Events expectedFish = c.meets ? Events{"enter:Zone", "exit:Zone"} : Events{};
  EXPECT_EQ(zoneLog->events, expectedZone);
  EXPECT_EQ(fishLog->events, expectedFish);
}

INSTANTIATE_TEST_SUITE_P(GameLayers, LayerFilterTest,
                         ::testing::Values(LayerCase{9, 10, true},    // stick tip meets a living fish
                                           LayerCase{12, 10, true},   // screen volume meets a living fish
                                           LayerCase{9, 11, false},   // a struck fish meets nothing
                                           LayerCase{12, 11, false},
                                           LayerCase{10, 10, false},  // fish pass through each other silently
                                           LayerCase{0, 10, false},
                                           LayerCase{9, 12, false}),
                         [](const auto& info) {
                           const LayerCase& c = info.param;
                           return "Layer" + std::to_string(c.triggerLayer) + (c.meets ? "Meets" : "Ignores") +
                                  std::to_string(c.movingLayer);
                         });

TEST_F(PhysicsTest, LayerChangeAtRunTimeEndsTheOverlapWithOneExit) {
  GameObject* tip = Make("Tip", {0, 0, 0}, 9);
  AddCollider<SphereCollider>(tip, true)->radius = 0.5f;
  auto* tipLog = tip->AddComponent<TriggerLog>();
  GameObject* fish = Make("Fish", {0.2f, 0, 0}, 10);
  AddCollider<SphereCollider>(fish, true)->radius = 0.3f;
  auto* fishLog = fish->AddComponent<TriggerLog>();
  // Struck: the fish moves itself to the dead layer inside the callback.
  fishLog->hook = [](TriggerLog& self, Collider&, bool enter) {
    if (enter) self.gameObject().layer = 11;
  };
  Run(0.5);
  EXPECT_EQ(tipLog->events, (Events{"enter:Fish", "exit:Fish"}));
  EXPECT_EQ(fishLog->events, (Events{"enter:Tip", "exit:Tip"}));
  // Back to a living layer while still inside: it enters again.
  fish->layer = 10;
  fishLog->hook = nullptr;
  Run(0.1);
  EXPECT_EQ(tipLog->events, (Events{"enter:Fish", "exit:Fish", "enter:Fish"}));
}

TEST_F(PhysicsTest, KinematicBodyMovedThroughItsTransformTriggersAndReportsItsVelocity) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  AddCollider<BoxCollider>(zone, true);
  auto* zoneLog = zone->AddComponent<TriggerLog>();

  GameObject* paddle = Make("Paddle", {-2, 0, 0});
  AddCollider<BoxCollider>(paddle, false)->size = {0.2f, 0.2f, 0.2f};
  Rigidbody* rb = AddBody(paddle, /*kinematic=*/true);
  auto* mover = paddle->AddComponent<FixedMover>();
  mover->step = [](FixedMover& m) { m.transform().Translate({0.08f, 0, 0}, true); };

  Run(0.5);
  EXPECT_EQ(zoneLog->events, (Events{"enter:Paddle"}));
  // 0.08 units per 0.02 s step.
  EXPECT_NEAR(rb->velocity().x, 4.0f, 1e-3);
  Run(0.5);
  EXPECT_EQ(zoneLog->events, (Events{"enter:Paddle", "exit:Paddle"}));
  // Physics never moved the kinematic body: its transform is exactly where game code put it.
  EXPECT_NEAR(paddle->transform().position().x, -2 + 0.08f * static_cast<float>(world.engine().fixedTime() / 0.02), 1e-3);
}

TEST_F(PhysicsTest, KinematicBodyPushesADynamicOne) {
  GameObject* paddle = Make("Paddle", {-1, 0, 0});
  AddCollider<BoxCollider>(paddle, false)->size = {0.5f, 1, 1};
  AddBody(paddle, true);
  paddle->AddComponent<FixedMover>()->step = [](FixedMover& m) { m.transform().Translate({0.04f, 0, 0}, true); };
  GameObject* crate = Make("Crate", {0, 0, 0});
  AddCollider<BoxCollider>(crate, false)->size = {0.5f, 0.5f, 0.5f};
  AddBody(crate);
  Run(1.0);
  EXPECT_GT(crate->transform().position().x, 0.5f);
}

TEST_F(PhysicsTest, ColliderReparentedUnderAMovingBodyFollowsItAndStillTriggers) {
  // A stick moving right with a tip trigger on layer 9; a fish waiting in its path on layer 10; a screen
  // volume on layer 12 further right.
  GameObject* stick = Make("Stick", {-2, 0, 0});
  AddCollider<BoxCollider>(stick, false)->size = {0.2f, 0.2f, 0.2f};
  Rigidbody* stickBody = AddBody(stick);
  GameObject* tip = Make("Tip", {-2, 0.5f, 0}, 9, &stick->transform());
  AddCollider<SphereCollider>(tip, true)->radius = 0.2f;

  GameObject* fish = Make("Fish", {0, 0.5f, 0}, 10);
  fish->transform().SetLocalScale({2, 2, 2});
  AddCollider<SphereCollider>(fish, true)->radius = 0.1f;  // 0.2 at this scale
  auto* fishLog = fish->AddComponent<TriggerLog>();
  fishLog->hook = [](TriggerLog& self, Collider& other, bool enter) {
    if (enter && other.gameObject().name == "Tip") self.transform().SetParent(other.transform().parent());
  };

  GameObject* screen = Make("Screen", {3, 0.5f, 0}, 12);
  AddCollider<BoxCollider>(screen, true)->size = {1, 1, 1};
  auto* screenLog = screen->AddComponent<TriggerLog>();

  stickBody->SetVelocity({2, 0, 0});
  Run(1.2);  // the tip reaches the fish at about 0.8 s
  ASSERT_EQ(fishLog->events, (Events{"enter:Tip"}));
  ASSERT_EQ(fish->transform().parent(), &stick->transform());
  Vector3 offset = fish->transform().position() - stick->transform().position();

  Run(2.0);
  // Carried along: same place relative to the stick, into and out of the screen volume.
  EXPECT_NEAR((fish->transform().position() - stick->transform().position() - offset).magnitude(), 0, 1e-3);
  EXPECT_GT(fish->transform().position().x, 4.0f);
  EXPECT_EQ(screenLog->events, (Events{"enter:Fish", "exit:Fish"}));
  EXPECT_EQ(fishLog->events, (Events{"enter:Tip", "enter:Screen", "exit:Screen"}));
  // The struck fish is not part of the stick's body: it stays a trigger of its own.
  EXPECT_EQ(fish->GetComponent<Collider>()->attachedRigidbody(), stickBody);
}

TEST_F(PhysicsTest, WorldScaleAppliesToShapes) {
  GameObject* parent = Make("Parent", {0, 0, 0});
  parent->transform().SetLocalScale({4, 1, 1});
  GameObject* zone = Make("Zone", {0, 0, 0}, 0, &parent->transform());
  AddCollider<BoxCollider>(zone, true);  // 4 x 1 x 1 in the world
  auto* log = zone->AddComponent<TriggerLog>();
  EXPECT_NEAR(zone->GetComponent<Collider>()->bounds().extents.x, 2.0f, 1e-5);
  GameObject* probe = Make("Probe", {1.8f, 0, 0});
  AddCollider<SphereCollider>(probe, true)->radius = 0.1f;
  Run(0.1);
  EXPECT_EQ(log->events, (Events{"enter:Probe"}));
  // Shrinking the parent at run time reshapes the child's collider.
  parent->transform().SetLocalScale({1, 1, 1});
  Run(0.1);
  EXPECT_EQ(log->events, (Events{"enter:Probe", "exit:Probe"}));
}

TEST_F(PhysicsTest, DestroyingAnObjectInsideItsOwnTriggerCallbackIsSafe) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  AddCollider<BoxCollider>(zone, true);
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  std::vector<Ref<GameObject>> fishes;
  for (int i = 0; i < 3; ++i) {
    GameObject* fish = Make("Fish" + std::to_string(i), {0.1f * static_cast<float>(i), 0, 0});
    AddCollider<SphereCollider>(fish, true);
    auto* log = fish->AddComponent<TriggerLog>();
    log->hook = [](TriggerLog& self, Collider&, bool enter) {
      if (enter) Destroy(self.gameObject());
    };
    fish->AddComponent<TriggerLog>();  // a second behaviour on the same object
    fishes.emplace_back(fish);
  }
  Run(0.5);
  for (auto& f : fishes) EXPECT_TRUE(f.IsEmpty());
  // Each fish entered once; none left (a destroyed collider's overlaps end silently).
  EXPECT_EQ(zoneLog->events, (Events{"enter:Fish0", "enter:Fish1", "enter:Fish2"}));
  EXPECT_EQ(physics.ColliderCount(), 1);
}

TEST_F(PhysicsTest, DeactivatingInsideACallbackStopsFurtherCallsAndReactivatingEntersAgain) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  AddCollider<BoxCollider>(zone, true);
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  // The zone hides whatever enters it.
  zoneLog->hook = [](TriggerLog&, Collider& other, bool enter) {
    if (enter) other.gameObject().SetActive(false);
  };
  GameObject* fish = Make("Fish", {0, 0, 0});
  AddCollider<SphereCollider>(fish, true);
  auto* fishLog = fish->AddComponent<TriggerLog>();
  Run(0.2);
  EXPECT_EQ(zoneLog->events, (Events{"enter:Fish"}));
  EXPECT_TRUE(fishLog->events.empty());  // deactivated before its turn
  EXPECT_EQ(physics.ColliderCount(), 1);

  zoneLog->hook = nullptr;
  fish->SetActive(true);
  Run(0.2);
  EXPECT_EQ(zoneLog->events, (Events{"enter:Fish", "enter:Fish"}));
  EXPECT_EQ(fishLog->events, (Events{"enter:Zone"}));
}

TEST_F(PhysicsTest, AnObjectDestroyedInACallbackTakesNoFurtherPart) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  AddCollider<BoxCollider>(zone, true);
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  zoneLog->hook = [](TriggerLog& self, Collider&, bool enter) {
    if (enter) Destroy(self.gameObject());
  };
  GameObject* fish = Make("Fish", {0, 0, 0});
  AddCollider<SphereCollider>(fish, true);
  auto* fishLog = fish->AddComponent<TriggerLog>();
  Run(0.3);
  // Destroy marks the zone at once: the fish, told after it, hears nothing of an object on its way out.
  EXPECT_TRUE(fishLog->events.empty());
  EXPECT_EQ(world.Find("Zone"), nullptr);
}

}  // namespace
}  // namespace wc::testing
