/*
 * Runs the title scene's flow from start to scene switch: the cleared level count picks a customer
 * and a fish, the customer walks to a marker, a comment and then the play button appear, and
 * pressing play covers the switch to the next scene with an overlay. Time moves in frames of 0.25
 * s, so the tests can name the exact frame in which each step happens. Scenes are registered in
 * SetUp, but each test loads the title itself, after storing the cleared count it needs.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneManager.h"
#include "game/flow/Customer.h"
#include "game/flow/CustomerRequestUIManager.h"
#include "game/flow/SceneTransition.h"
#include "game/foundation/PersistedValues.h"
#include "tests/game/flow/FlowWorld.h"

namespace wc::testing {
namespace {

// A title scene cut down to the flow: five customers walking 0.5 s from x = -4 to the marker at x = 0.
std::string TitleScene() {
  std::string customers, fishes, customerRefs, fishRefs;
  for (int i = 0; i < 5; ++i) {
    // Customers, fishes and animators take ids from 100, 200 and 300, clear of the fixed objects'
    // ids 1 to 12. Customer 2 is 102, its animator 302 and its fish 202.
    const std::string c = std::to_string(100 + i), f = std::to_string(200 + i), a = std::to_string(300 + i);
    customers += R"({"id": )" + c + R"(, "name": "Customer)" + std::to_string(i) +
                 R"(", "active": false, "transform": {"position": [-4, 0, 0]}, "components": [
                   {"type": "Animator", "id": )" + a + R"(, "states": [["Walk"], ["ArmGesture"]]},
                   {"type": "Customer", "_animator": {"ref": )" + a + R"(}, "_duration": 0.5}]},)";
    fishes += R"({"id": )" + f + R"(, "name": "Fish)" + std::to_string(i) + R"(", "active": false},)";
    customerRefs += std::string(i ? ", " : "") + R"({"ref": )" + c + "}";
    fishRefs += std::string(i ? ", " : "") + R"({"ref": )" + f + "}";
  }
  // Each customer and fish entry ends in a comma, which is valid only because fixed objects follow
  // them in the list.
  return R"({"objects": [)" + customers + fishes + R"(
    {"id": 1, "name": "Customers", "components": [{"type": "SceneObjectPoly", "id": 2, "_objects": [)" +
         customerRefs + R"(]}]},
    {"id": 3, "name": "Fishes", "components": [{"type": "SceneObjectPoly", "id": 4, "_objects": [)" + fishRefs +
         R"(]}]},
    {"name": "Setter", "components": [{"type": "TitleCustomerSetter", "_customerPoly": {"ref": 2},
                                       "_fishPoly": {"ref": 4}}]},
    {"name": "Stop", "transform": {"position": [0, 0, 0]}, "components": [{"type": "StopPoint"}]},
    {"id": 10, "name": "Comment", "active": false},
    {"id": 11, "name": "Play", "active": false},
    {"name": "Request", "components": [{"type": "CustomerRequestUIManager", "_comment": {"ref": 10},
                                        "_playBtn": {"ref": 11}, "NextSceneName": "Next"}]},
    {"name": "Transition", "components": [{"type": "SceneTransition", "_transitionCanvas": {"ref": 12}}],
     "children": [{"id": 12, "name": "Overlay", "active": false}]}
  ]})";
}

// Carries its own transition object on purpose, to meet the one that survives from the title
// scene.
const char* kNextScene = R"({"objects": [
  {"name": "Next marker"},
  {"id": 1, "name": "Second transition", "components": [{"type": "SceneTransition", "_transitionCanvas": {"ref": 2}}],
   "children": [{"id": 2, "name": "Second overlay", "active": false}]}
]})";

class TitleFlowTest : public ::testing::Test {
 protected:
  TitleFlowTest() : world(QuarterSecondSteps()) {}
  void SetUp() override {
    RegisterFlowForTests();
    world.AddScene("Title", TitleScene());
    world.AddScene("Next", kNextScene);
  }
  void LoadWithCleared(int cleared) {
    // The count is stored before the load so that the scene finds it when it chooses the customer
    // and fish.
    ClearedLevel::SetValue(cleared);
    ASSERT_TRUE(world.Load("Title"));
  }
  Customer* ActiveCustomer() {
    // Customers start inactive, so the first active one is the one that was chosen. Before any
    // choice the result is null.
    for (int i = 0; i < 5; ++i) {
      GameObject* o = world.Find("Customer" + std::to_string(i));
      if (o && o->activeSelf()) return o->GetComponent<Customer>();
    }
    return nullptr;
  }
  // A name that is not found counts as inactive, so a false result does not prove that the object
  // exists.
  bool Active(const char* name) { return world.Find(name) && world.Find(name)->activeInHierarchy(); }
  TestWorld world;
};

TEST_F(TitleFlowTest, TheClearedCountChoosesCustomerAndFish) {
  struct Case {
    int cleared;
    int shown;
  };
  // The index wraps at five entries: 7 cleared levels give 7 % 5 = 2 and 10 give 0. The title is
  // loaded afresh for each case, so an earlier choice must not show through.
  for (Case c : {Case{0, 0}, Case{4, 4}, Case{7, 2}, Case{10, 0}}) {
    LoadWithCleared(c.cleared);
    world.Step();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(world.Find("Customer" + std::to_string(i))->activeSelf(), i == c.shown) << c.cleared;
      EXPECT_EQ(world.Find("Fish" + std::to_string(i))->activeSelf(), i == c.shown) << c.cleared;
    }
  }
}

TEST_F(TitleFlowTest, TheCustomerStopsOnlyOnTheFirstFixedStepStrictlyPastItsDuration) {
  LoadWithCleared(0);
  world.Step();  // t = 0.25: the customer starts, elapsed 0
  Customer* customer = ActiveCustomer();
  ASSERT_NE(customer, nullptr);
  EXPECT_FLOAT_EQ(customer->StartTime(), 0.25f);
  // The walk covers 4 units in 0.5 s, so after 0.25 s the customer is at -4 + 4 * 0.5 = -2.
  world.Step();  // elapsed 0.25: half way
  EXPECT_FLOAT_EQ(customer->transform().position().x, -2.0f);
  world.Step();  // elapsed 0.5 == duration: at the marker, still walking
  EXPECT_FLOAT_EQ(customer->transform().position().x, 0.0f);
  EXPECT_FALSE(customer->IsStopped());
  EXPECT_FALSE(Active("Comment"));
  world.Step();  // elapsed 0.75 > duration
  EXPECT_TRUE(customer->IsStopped());
  EXPECT_EQ(customer->_animator->currentStateName(), "ArmGesture");  // no clips here: the fade lands at once
  EXPECT_TRUE(Active("Comment"));
  EXPECT_FALSE(Active("Play"));
}

TEST_F(TitleFlowTest, ThePlayButtonFollowsTheCommentOneSecondLater) {
  LoadWithCleared(3);
  // The customer starts at t = 0.25 and stops in the step where elapsed is 0.75, which is t = 1.0.
  // The button is due one second after that, at t = 2.0.
  world.Step(4);  // arrived in the fourth frame's fixed step, t = 1.0
  ASSERT_TRUE(Active("Comment"));
  world.Step(3);  // t = 1.75
  EXPECT_FALSE(Active("Play"));
  world.Step();  // t = 2.0
  EXPECT_TRUE(Active("Play"));
}

TEST_F(TitleFlowTest, PlayCoversTheSwitchAndTheOverlayHidesInTheNextScene) {
  LoadWithCleared(0);
  world.Step(8);
  ASSERT_TRUE(Active("Play"));
  // Held across the scene switch to prove below that the same object is still registered, not a
  // new one that took its place.
  Ref<SceneTransition> first = SceneTransition::Singleton;
  ASSERT_TRUE(first);
  CustomerRequestUIManager::Singleton->GoToGameScene();  // pressed at t = 2.0
  CustomerRequestUIManager::Singleton->GoToGameScene();  // a second tap changes nothing
  EXPECT_TRUE(Active("Overlay"));
  // The load waits half a second after the press, so at t = 2.25 there is no operation yet and at
  // t = 2.5 there is one.
  world.Step();  // t = 2.25
  EXPECT_FALSE(CustomerRequestUIManager::Singleton->LoadOperation());
  world.Step();  // t = 2.5: the load starts
  ASSERT_TRUE(FinishLoad(world, CustomerRequestUIManager::Singleton->LoadOperation()));
  ASSERT_EQ(SceneManager::GetActiveScene().name(), "Next");
  // Gives the new scene's transition a step to find the place taken and go away.
  world.Step();
  EXPECT_EQ(SceneTransition::Singleton, first);
  EXPECT_EQ(world.Find("Second transition"), nullptr);  // the copy in the new scene removed itself
  EXPECT_TRUE(Active("Overlay"));
  while (world.engine().unscaledFrameTime() < 4.25) world.Step();  // t = 4.25 < 2.0 + 2.5
  EXPECT_TRUE(Active("Overlay"));
  // The hide is timed from the press at 2.0 and not from the end of the load, so it falls at 2.0 +
  // 2.5 = 4.5.
  world.Step();  // t = 4.5
  EXPECT_FALSE(Active("Overlay"));
  // The extra copy must go silently, without a log line.
  EXPECT_FALSE(world.log().ContainsSubstring("SceneTransition"));
}

// The referee plays the overlay, the result scene plays it again 2 s later: the overlay stays up 2.5 s after
// the later call, not cut short by the first one's hide.
TEST_F(TitleFlowTest, TheOverlayHidesTwoAndAHalfSecondsAfterTheLatestPlay) {
  LoadWithCleared(0);
  world.Step();
  SceneTransition* transition = SceneTransition::Singleton.Get();
  ASSERT_NE(transition, nullptr);
  transition->Play();
  const double first = world.engine().unscaledFrameTime();
  world.StepSeconds(2.0);
  transition->Play();
  const double latest = world.engine().unscaledFrameTime();
  // The first call alone would hide the overlay 2.5 s after it. Checking up to 3.0 s passes that
  // moment, so a hide left over from the first call would fail here.
  while (world.engine().unscaledFrameTime() < first + 3.0) {
    EXPECT_TRUE(Active("Overlay")) << world.engine().unscaledFrameTime() - first;
    world.Step();
  }
  // The small margin ends the loop on the frame where the delay is up, even if adding up the frame
  // times lands a hair below it.
  while (world.engine().unscaledFrameTime() < latest + SceneTransition::HIDE_DELAY - 1e-6) {
    EXPECT_TRUE(Active("Overlay")) << world.engine().unscaledFrameTime() - latest;
    world.Step();
  }
  EXPECT_FALSE(Active("Overlay"));
}

}  // namespace
}  // namespace wc::testing
