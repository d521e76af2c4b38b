// The real game scene, headless, driven through the real input path where a player would touch it.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/SceneTransition.h"
#include "game/gameplay/DragHandler.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/ProgressUI.h"
#include "game/gameplay/TutorialManager.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

std::vector<Fish*> OtherFish() {
  std::vector<Fish*> out;
  for (Fish* f : FindObjectsOfType<Fish>())
    if (!f->IsTarget()) out.push_back(f);
  return out;
}

TEST(GameScene, LoadsAndRunsWithoutErrors) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.StepSeconds(3.0);
  for (const auto& line : w.world.log().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  EXPECT_GE(FindObjectsOfType<Fish>().size(), 10u);
}

TEST(GameScene, DragOfTenPixelsInAFrameGivesTheEndPointSixUnitsPerSecond) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  Rigidbody* hand = w.FindComponent<Rigidbody>("HandL");
  ASSERT_NE(hand, nullptr);
  // Read right after the controller, which subscribed first, has set it; physics acts later.
  Vector3 seen{99, 99, 99};
  auto* drag = FindObjectOfType<DragHandler>();
  drag->OnTouchMove().Subscribe([&](const Vector2&) { seen = hand->velocity(); });
  ui::PointerInput::Down(0, {270, 300});
  w.Step();
  ui::PointerInput::Move(0, {280, 300});
  w.Step();
  EXPECT_NEAR(seen.x, 6.0f, 1e-3f);
  EXPECT_NEAR(seen.y, 0.0f, 1e-4f);
  EXPECT_NEAR(seen.z, 0.0f, 1e-4f);
}

TEST(GameScene, IsBPicksTheControllerAndTheTutorial) {
  for (bool isB : {false, true}) {
    GameplayWorld w;
    ASSERT_TRUE(LoadGameScene(w, 0, isB));
    w.Step(2);
    EXPECT_EQ(w.Find("ControllerA")->activeSelf(), !isB);
    EXPECT_EQ(w.Find("ControllerB")->activeSelf(), isB);
    EXPECT_EQ(w.Find("TutorialA")->activeSelf(), !isB);
    EXPECT_EQ(w.Find("TutorialB")->activeSelf(), isB);
    w.StepSeconds(0.6);
    EXPECT_EQ(w.Find("TutorialPanelA")->activeSelf(), !isB);
    EXPECT_EQ(w.Find("TutorialPanelB")->activeSelf(), isB);
    // Only the chosen controller's body answers the drag: A drives the hand, B the forearm.
    Vector3 handSeen, elbowSeen;
    Rigidbody* hand = w.FindComponent<Rigidbody>("HandL");
    Rigidbody* elbow = w.FindComponent<Rigidbody>("ElbowL");
    FindObjectOfType<DragHandler>()->OnTouchMove().Subscribe([&](const Vector2&) {
      handSeen = hand->velocity();
      elbowSeen = elbow->velocity();
    });
    ui::PointerInput::Down(0, {270, 300});
    w.Step();
    ui::PointerInput::Move(0, {270, 320});
    w.Step();
    EXPECT_NEAR((isB ? elbowSeen : handSeen).y, 12.0f, 1e-3f);
  }
}

TEST(GameScene, TutorialShowsUpToClearedLevelThreeAndHidesAtTheFirstTouch) {
  for (int level : {3, 4}) {
    GameplayWorld w;
    ASSERT_TRUE(LoadGameScene(w, level));
    w.StepSeconds(0.45);
    GameObject* panel = w.Find("TutorialPanelA");
    EXPECT_FALSE(panel->activeSelf());
    w.StepSeconds(0.1);
    EXPECT_EQ(panel->activeSelf(), level == 3) << level;
    EXPECT_TRUE(w.world.log().Contains("cleared: " + std::to_string(level)));
    ui::PointerInput::Down(0, {270, 400});
    w.Step();
    EXPECT_FALSE(panel->activeSelf());
  }
}

TEST(GameScene, AFishLeavingTheScreenVolumeReappearsFiveUnitsFromItsCentre) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  Fish* fish = FindObjectOfType<Fish>();
  Transform& t = fish->transform();
  float centre = w.Find("ScreenVolume")->transform().position().x;
  t.SetPosition({centre + 3.0f, -2.0f, 0.1f});
  fish->SetNextPoint_(5.4f, 5.4f);
  ASSERT_EQ(fish->direction(), Fish::FishDirection::Right);
  float lastX = t.position().x;
  bool wrapped = false;
  for (int i = 0; i < 200 && !wrapped; ++i) {
    w.Step();
    wrapped = t.position().x < lastX - 1.0f;
    lastX = t.position().x;
  }
  ASSERT_TRUE(wrapped);
  EXPECT_NEAR(t.position().x, centre - 5.0f, 0.1f);  // at most one swim step past the wrap point
  EXPECT_FLOAT_EQ(t.position().y, -2.0f);
  EXPECT_FLOAT_EQ(t.position().z, 0.1f);
  EXPECT_EQ(fish->direction(), Fish::FishDirection::Right);
  EXPECT_TRUE(w.world.log().Contains("exit"));
}

TEST(GameScene, TheTargetFollowsTheClearedLevels) {
  struct Case {
    int cleared;
    const char* fish;
    const char* picture;
  };
  for (Case c : {Case{0, "Fish_angel0", "Want_angel"}, Case{7, "Fish_clown1", "Want_clown"},
                 Case{11, "Fish_tuna5", "Want_tuna"}}) {
    GameplayWorld w;
    ASSERT_TRUE(LoadGameScene(w, c.cleared));
    w.Step(2);
    Fish* target = TargetFish();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->gameObject().name, c.fish);
    EXPECT_TRUE(target->IsTarget());
    EXPECT_TRUE(w.Find(c.picture)->activeSelf());
    int targets = 0;
    for (Fish* f : FindObjectsOfType<Fish>()) targets += f->IsTarget();
    EXPECT_EQ(targets, 1);
  }
}

TEST(GameScene, FiveStrikesLeaveTheAttemptOpenAndTheSixthLoses) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  auto* referee = FindObjectOfType<FishAttackedObserver>();
  auto* bar = FindObjectOfType<ProgressUI>();
  std::vector<Fish*> others = OtherFish();
  ASSERT_GE(others.size(), 7u);
  for (int i = 0; i < 5; ++i) others[i]->Die();
  w.Step();
  EXPECT_FALSE(referee->isDecided());
  EXPECT_FLOAT_EQ(bar->progress(), 5.0f / 6.0f);
  EXPECT_EQ(w.Find("Messages")->transform().childCount(), 5);
  others[5]->Die();
  EXPECT_TRUE(referee->isDecided());
  EXPECT_FALSE(ResultState::Value());
  EXPECT_FLOAT_EQ(bar->progress(), 1.0f);
  // After the decision a strike still kills with its feedback, but counts nothing.
  std::size_t pulses = w.haptic.impacts.size();
  others[6]->Die();
  EXPECT_EQ(referee->currentCount(), 6);
  EXPECT_EQ(w.haptic.impacts.size(), pulses + 1);
  EXPECT_EQ(w.Find("Messages")->transform().childCount(), 6);
}

TEST(GameScene, ATargetStrikeWinsAtOnce) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  TargetFish()->Die();
  auto* referee = FindObjectOfType<FishAttackedObserver>();
  EXPECT_TRUE(referee->isDecided());
  EXPECT_TRUE(ResultState::Value());
  EXPECT_FLOAT_EQ(FindObjectOfType<ProgressUI>()->progress(), 1.0f / 6.0f);
  w.Step();
  bool perfect = false;
  for (Transform* m : w.Find("Messages")->transform().children())
    if (auto* t = m->gameObject().GetComponent<ui::Text>()) perfect |= t->text() == "Perfect!";
  EXPECT_TRUE(perfect);
}

TEST(GameScene, TheTransitionPlaysAt1_3SecondsAndTheResultSceneLoadsAt2) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  TargetFish()->Die();
  double decided = w.engine().time();
  GameObject* overlay = SceneTransition::Singleton->_transitionCanvas.Get();
  ASSERT_NE(overlay, nullptr);
  while (w.engine().time() - decided < 1.28) w.Step();
  EXPECT_FALSE(overlay->activeSelf());
  while (w.engine().time() - decided < 1.32) w.Step();
  EXPECT_TRUE(overlay->activeSelf());
  while (w.engine().time() - decided < 1.98) w.Step();
  EXPECT_EQ(w.engine().activeScene().name(), "GameScene");
  while (w.engine().time() - decided < 2.04) w.Step();
  EXPECT_EQ(w.engine().activeScene().name(), "ResultScene");
}

}  // namespace
}  // namespace wc::testing
