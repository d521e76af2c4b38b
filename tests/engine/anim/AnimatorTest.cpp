/*
 * Checks how an Animator moves a model's nodes through its states, with Advance called by hand in
 * most tests so that times are exact. The fixture loads a small scene of a fish, whose states are
 * listed with their end modes, and a customer that lists none. Play, CrossFade and SetFloat change
 * the state, and the results are read back from the Animator's own figures or from the node
 * rotations of the Model beside it. The last test loads malformed state lists, which must stop the
 * scene from loading.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Model.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
    RegisterAnimComponents(Context::Current().Get<ComponentRegistry>());
    world.AddScene("Fish", R"({"objects": [
      {"name": "Fish", "components": [
        {"type": "Model", "model": "fish_clown"},
        {"type": "Animator", "states": [["Swim", "Swim", "loop"], ["Die", "Die", "hold"]], "defaultState": "Swim"}]},
      {"name": "Customer", "components": [
        {"type": "Model", "model": "customer_chef"},
        {"type": "Animator", "defaultState": "Idle"}]}
    ]})");
    // A fatal failure in SetUp keeps the test body from running, so the tests use both pointers
    // without checking them again.
    ASSERT_TRUE(world.Load("Fish"));
    fish = world.Find("Fish")->GetComponent<Animator>();
    customer = world.Find("Customer")->GetComponent<Animator>();
    ASSERT_NE(fish, nullptr);
    ASSERT_NE(customer, nullptr);
  }
  TestWorld world;
  // Borrowed from the objects of the loaded scene, so they are good only while that scene stays
  // loaded.
  Animator* fish = nullptr;
  Animator* customer = nullptr;
};

TEST_F(AnimatorTest, ModelBuildsItsNodesAsChildObjects) {
  auto* model = world.Find("Fish")->GetComponent<Model>();
  ASSERT_NE(model->FindNode("Tail"), nullptr);
  EXPECT_TRUE(model->FindNode("Tail")->IsChildOf(world.Find("Fish")->transform()));
  EXPECT_EQ(fish->currentStateName(), "Swim");
}

TEST_F(AnimatorTest, StatesComeFromClipsWhenNoneAreListed) {
  for (const char* s : {"Idle", "Walk", "ArmGesture", "Success", "Failure", "Failure2"}) EXPECT_TRUE(customer->HasState(s)) << s;
  EXPECT_EQ(customer->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, CrossFadeLastsTheGivenFractionOfTheStateLeft) {
  float swimLength = fish->currentStateLength();
  ASSERT_GT(swimLength, 0.0f);
  fish->Advance(0.1f);
  fish->CrossFade("Die", 0.5f);
  EXPECT_TRUE(fish->IsInTransition());
  EXPECT_EQ(fish->nextStateName(), "Die");
  EXPECT_FLOAT_EQ(fish->transitionRemaining(), 0.5f * swimLength);
  // Stops 0.01 s short of the fade's end, then goes 0.01 s past it. Until the fade is over, the
  // old state remains the current one.
  fish->Advance(0.5f * swimLength - 0.01f);
  EXPECT_TRUE(fish->IsInTransition());
  EXPECT_EQ(fish->currentStateName(), "Swim");
  fish->Advance(0.02f);
  EXPECT_FALSE(fish->IsInTransition());
  EXPECT_EQ(fish->currentStateName(), "Die");
}

TEST_F(AnimatorTest, CrossFadeBlendsThePoseHalfway) {
  auto* body = world.Find("Fish")->GetComponent<Model>()->FindNode("Body");
  // The second argument is a normalized start time, so 1 shows the last pose. Play poses the nodes
  // at once; no Advance is needed before reading them.
  fish->Play("Die", 1.0f);  // belly-up
  Quaternion end = body->localRotation();
  fish->Play("Swim");
  Quaternion start = body->localRotation();
  float angleApart = Quaternion::Angle(start, end);
  ASSERT_GT(angleApart, 90.0f);
  fish->SetFloat("Speed", 0.0f);  // freeze both states' clocks; the fade still runs on game time
  // Die starts at its end too, so the fade runs between exactly the two poses measured above and
  // half of it must give half the angle.
  fish->CrossFade("Die", 1.0f, 1.0f);
  fish->Advance(fish->transitionRemaining() / 2);
  EXPECT_NEAR(Quaternion::Angle(start, body->localRotation()), angleApart / 2, 2.0f);
}

TEST_F(AnimatorTest, ZeroLengthCrossFadeSwitchesAtOnce) {
  fish->CrossFade("Die", 0.0f);
  EXPECT_FALSE(fish->IsInTransition());
  EXPECT_EQ(fish->currentStateName(), "Die");
  // Into the state it is in: starts it again.
  fish->Advance(0.3f);
  fish->CrossFade("Die", 0.0f);
  EXPECT_FLOAT_EQ(fish->currentNormalizedTime(), 0.0f);
}

TEST_F(AnimatorTest, SpeedParameterScalesPlayback) {
  struct Case {
    float speed;
    float expected;  // normalized time after a quarter of the clip's length
  } cases[] = {{0.0f, 0.0f}, {1.0f, 0.25f}, {2.0f, 0.5f}};
  // Play starts Swim from zero again in each case; otherwise the times would add up. The state's
  // length does not shrink with speed: a quarter of it at speed 2 gives 0.25 * 2 = 0.5.
  for (auto c : cases) {
    fish->Play("Swim");
    fish->SetFloat("Speed", c.speed);
    fish->Advance(fish->currentStateLength() * 0.25f);
    EXPECT_NEAR(fish->currentNormalizedTime(), c.expected, 1e-4f) << "speed " << c.speed;
  }
}

TEST_F(AnimatorTest, HoldStopsAtTheEndAndLoopGoesOn) {
  fish->Play("Die");
  fish->Advance(fish->currentStateLength() * 3);
  EXPECT_FLOAT_EQ(fish->currentNormalizedTime(), 1.0f);
  fish->Play("Swim");
  fish->Advance(fish->currentStateLength() * 2.5f);
  // The normalized time of a loop is not wrapped: 2.5 means two whole passes and half of a third.
  EXPECT_NEAR(fish->currentNormalizedTime(), 2.5f, 1e-3f);
}

TEST_F(AnimatorTest, UnknownStatesAndParametersWarnAndChangeNothing) {
  fish->Play("Fly");
  fish->CrossFade("Fly", 0.5f);
  fish->SetFloat("Wobble", 3);
  EXPECT_EQ(fish->currentStateName(), "Swim");
  EXPECT_FALSE(fish->IsInTransition());
  EXPECT_TRUE(world.log().ContainsSubstring("no state \"Fly\""));
  EXPECT_TRUE(world.log().ContainsSubstring("no parameter \"Wobble\""));
}

TEST_F(AnimatorTest, EvaluatesOnTheGameClockHeadless) {
  auto* tail = world.Find("Fish")->GetComponent<Model>()->FindNode("Tail");
  Quaternion before = tail->localRotation();
  world.Step(5);
  // No Advance is called here; stepping the world alone has to move the state's clock and the
  // pose.
  EXPECT_GT(fish->currentNormalizedTime(), 0.0f);
  EXPECT_GT(Quaternion::Angle(before, tail->localRotation()), 1.0f);
}

TEST(AnimatorFields, MalformedControllerStopsTheLoad) {
  RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
  RegisterAnimComponents(Context::Current().Get<ComponentRegistry>());
  TestWorld world;
  // In order: an unknown end mode, an entry with nothing in it, an entry that is not a list, and
  // an entry with too many items.
  const char* bad[] = {R"([["Swim", "Swim", "sometimes"]])", R"([[]])", R"(["Swim"])", R"([["Swim", "Swim", "loop", 1, 2]])"};
  for (const char* states : bad) {
    world.AddScene("Bad", std::string(R"({"objects": [{"name": "F", "components": [{"type": "Animator", "states": )") +
                              states + "}]}]}");
    EXPECT_FALSE(world.Load("Bad")) << states;
  }
}

}  // namespace
}  // namespace wc::testing
