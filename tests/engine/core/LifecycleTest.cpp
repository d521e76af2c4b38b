/*
 * Steps a small scene frame by frame and checks which hooks ran and in what order, reading the
 * entries that Recorder components add to a journal. The fixture registers the component type,
 * clears the journal and loads the scene before each lifecycle test, because the journal is shared
 * between them. The closing tests need no journal: they check transform placement under a parent
 * and the conventions of Euler angles.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/core/Recorder.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

using ::testing::ElementsAre;

// B1 is a child of B, so it shows what a parent passes down; C starts inactive and must stay
// silent until a test activates it.
const char* kThreeObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder"}]},
  {"name": "B", "components": [{"type": "Recorder"}], "children": [
    {"name": "B1", "components": [{"type": "Recorder"}]}]},
  {"name": "C", "active": false, "components": [{"type": "Recorder"}]}
]})";

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Recorder::Register();
    // Cleared before the load, so entries of an earlier test go and whatever loading records is
    // kept.
    Journal().clear();
    world.AddScene("Three", kThreeObjects);
    ASSERT_TRUE(world.Load("Three"));
  }
  TestWorld world;
};

TEST_F(LifecycleTest, EveryWakeComesBeforeAnyStartAndStartBeforeFirstUpdate) {
  world.Step();
  auto& j = Journal();
  auto firstStart = std::find_if(j.begin(), j.end(), [](auto& e) { return e.ends_with(".Start"); });
  auto lastAwake = std::find_if(j.rbegin(), j.rend(), [](auto& e) { return e.ends_with(".Awake"); });
  ASSERT_NE(firstStart, j.end());
  // lastAwake is a reverse iterator, so base() points one past the last Awake. With that Awake at
  // index 5 and the first Start at 6 the test is 6 < 7 and holds; a Start at 4 would give 6 < 5
  // and fail.
  EXPECT_LT(std::distance(j.begin(), lastAwake.base()), std::distance(j.begin(), firstStart) + 1);
  // A parent precedes its child, siblings follow the scene's order, and inactive C is absent.
  EXPECT_THAT(JournalOf(".Awake"), ElementsAre("A.Awake", "B.Awake", "B1.Awake"));
  EXPECT_THAT(JournalOf(".Start"), ElementsAre("A.Start", "B.Start", "B1.Start"));
  for (const char* name : {"A", "B", "B1"}) {
    auto start = std::find(j.begin(), j.end(), std::string(name) + ".Start");
    auto update = std::find(j.begin(), j.end(), std::string(name) + ".Update");
    EXPECT_LT(start, update) << name;
  }
}

TEST_F(LifecycleTest, InactiveObjectGetsNoHooksUntilActivated) {
  world.Step(3);
  EXPECT_TRUE(std::none_of(Journal().begin(), Journal().end(), [](auto& e) { return e.starts_with("C."); }));
  world.Find("C")->SetActive(true);
  // OnEnable is recorded within SetActive itself, before another frame is stepped.
  EXPECT_THAT(Journal().back(), "C.OnEnable");
  world.Step();
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "C.Awake"), Journal().end());
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "C.Update"), Journal().end());
}

TEST_F(LifecycleTest, DeactivatingParentStopsChildHooks) {
  world.Step();
  world.Find("B")->SetActive(false);
  // Cleared after the deactivation, so only hooks of the next frame count; the prefix "B" matches
  // both B and B1.
  Journal().clear();
  world.Step();
  EXPECT_TRUE(std::none_of(Journal().begin(), Journal().end(), [](auto& e) { return e.starts_with("B"); }));
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulator) {
  // 60 frames of 1/60 s hold 50 fixed steps of 0.02 s.
  world.Step(60);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A.FixedUpdate"), 50);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "A.Update"), 60);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesHandles) {
  world.Step();
  GameObject* b = world.Find("B");
  Ref<GameObject> handle(b);
  // B1 is never destroyed by name. Its recorder's handle must empty because the child goes with
  // its parent.
  Ref<Recorder> child(world.Find("B1")->GetComponent<Recorder>());
  Destroy(*b);
  EXPECT_TRUE(handle);  // still there until the flush
  world.Step();
  EXPECT_FALSE(handle);
  EXPECT_FALSE(child);
  EXPECT_EQ(world.Find("B1"), nullptr);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "B1.OnDestroy"), Journal().end());
}

TEST_F(LifecycleTest, PauseNoticeReachesActiveBehaviours) {
  world.Step();
  world.engine().NotifyPause(true);
  world.Step();
  world.engine().NotifyPause(false);
  world.Step();
  // Parents and children are each told once, and C, being inactive, is left out.
  EXPECT_THAT(JournalOf("Pause"), ElementsAre("A.Pause", "B.Pause", "B1.Pause"));
  EXPECT_THAT(JournalOf("Resume"), ElementsAre("A.Resume", "B.Resume", "B1.Resume"));
}

TEST(TransformTest, ReparentingKeepsWorldPlacement) {
  TestWorld world;
  GameObject* stick = world.engine().CreateGameObject("Stick");
  stick->transform().SetPosition({1, 2, 3});
  stick->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  stick->transform().SetLocalScale({2, 2, 2});
  GameObject* fish = world.engine().CreateGameObject("Fish");
  fish->transform().SetPosition({4, 2, 3});
  fish->transform().SetRotation(Quaternion::Euler(10, 20, 30));

  fish->transform().SetParent(&stick->transform());
  Vector3 p = fish->transform().position();
  EXPECT_NEAR(p.x, 4, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_NEAR(Quaternion::Angle(fish->transform().rotation(), Quaternion::Euler(10, 20, 30)), 0, 0.05);
  // The parent's scale is 2, so keeping a world scale of 1 means the child's local scale has to
  // become 0.5.
  EXPECT_NEAR(fish->transform().lossyScale().x, 1, 1e-4);

  // The child now follows its parent.
  stick->transform().SetPosition({1, 5, 3});
  // The parent rose from y = 2 to 5, and the child, level with it before, rises by the same 3.
  EXPECT_NEAR(fish->transform().position().y, 5, 1e-4);
}

TEST(MathTest, EulerAnglesRoundTrip) {
  // Compared as rotations, not number by number, because different angle triples can describe the
  // same rotation.
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{0, 270, 0}, Vector3{45, 0, 315}, Vector3{300, 100, 5}}) {
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0, 0.05)
        << e.x << "," << e.y << "," << e.z;
  }
  // Rotation order: z, then x, then y.
  Vector3 v = Quaternion::Euler(90, 90, 0) * Vector3::forward();
  // Forward is (0, 0, 1). The x turn sends it to (0, -1, 0), which the y turn leaves alone. With y
  // first it would become (1, 0, 0), the x turn would not move it, and v.y would be 0.
  EXPECT_NEAR(v.y, -1, 1e-5);
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 1, 0}), 90, 1e-4);
}

}  // namespace
}  // namespace wc::testing
