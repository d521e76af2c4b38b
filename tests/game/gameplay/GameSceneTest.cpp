// The real game scene, headless, driven through the real input path where a player would touch it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/SceneTransition.h"
#include "game/gameplay/DragHandler.h"
#include "game/gameplay/PerfectText.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/ProgressUI.h"
#include "game/gameplay/TutorialManager.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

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

// A touch made before the panel's half second is play already begun: held through the half second, it must
// not bring the panel up over the drag. The finger may have come down with the scene's first frame, before the
// tutorial started listening.
TEST(GameScene, ATouchHeldInTheFirstHalfSecondKeepsTheTutorialAway) {
  for (double pressedAt : {0.0, 0.2}) {
    GameplayWorld w;
    ASSERT_TRUE(LoadGameScene(w, 0));
    if (pressedAt > 0) w.StepSeconds(pressedAt);
    GameObject* panel = w.Find("TutorialPanelA");
    ui::PointerInput::Down(0, {270, 400});
    w.Step();
    for (int i = 0; i < 60; ++i) {  // a second's drag, past the half second
      ui::PointerInput::Move(0, {270.0f + static_cast<float>(i % 20), 400});
      w.Step();
      EXPECT_FALSE(panel->activeSelf()) << pressedAt << " " << i;
    }
    ui::PointerInput::Up(0, {270, 400});
    w.Step();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(w.world.log().Contains("tutorial not shown: the player is already playing")) << pressedAt;
  }
}

// Misses in quick succession each get their own line: no two messages on screen overlap.
TEST(GameScene, QuickMissMessagesStackWithoutOverlapping) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w, 5));
  w.Step(2);
  std::vector<Fish*> others = OtherFish();
  auto spans = [&] {
    std::vector<std::pair<float, float>> out;
    for (Transform* m : w.Find("Messages")->transform().children()) {
      auto* rect = m->gameObject().GetComponent<ui::RectTransform>();
      if (!rect || m->gameObject().IsMarkedForDestroy()) continue;
      Vector3 c[4];
      rect->LayoutChain();
      rect->GetWorldCorners(c);
      out.emplace_back(c[0].y, c[1].y);
    }
    return out;
  };
  for (int i = 0; i < 5; ++i) {
    others[i]->Die();
    for (int frame = 0; frame < 3; ++frame) {
      w.Step();
      auto s = spans();
      ASSERT_EQ(s.size(), static_cast<std::size_t>(i + 1));
      for (std::size_t a = 0; a < s.size(); ++a)
        for (std::size_t b = a + 1; b < s.size(); ++b)
          EXPECT_TRUE(s[a].second <= s[b].first + 1e-3f || s[b].second <= s[a].first + 1e-3f)
              << "messages " << a << " and " << b << " after miss " << i + 1;
    }
  }
}

// The winning strike's "Perfect!" has the screen to itself: misses still rising when it comes fade out at once
// instead of lingering behind it, and "Perfect!" keeps its own full rise and fade.
TEST(GameScene, PerfectClearsTheMissMessagesStillShowing) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w, 5));
  w.Step(2);
  std::vector<Fish*> others = OtherFish();
  struct Shown {
    int misses = 0;
    float missAlpha = 0;
    float perfectAlpha = -1;
  };
  auto shown = [&] {
    Shown s;
    for (Transform* m : w.Find("Messages")->transform().children()) {
      GameObject& o = m->gameObject();
      if (o.IsMarkedForDestroy() || !o.activeInHierarchy()) continue;
      auto* text = o.GetComponentInChildren<ui::Text>();
      if (!text) continue;
      if (o.GetComponent<PerfectText>()) {
        s.perfectAlpha = text->tint.a;
      } else {
        ++s.misses;
        s.missAlpha = std::max(s.missAlpha, text->tint.a);
      }
    }
    return s;
  };
  others[0]->Die();
  w.StepSeconds(0.3);
  others[1]->Die();
  w.Step();
  ASSERT_EQ(shown().misses, 2);
  ASSERT_GT(shown().missAlpha, 0.9f);
  TargetFish()->Die();
  w.Step();
  EXPECT_EQ(shown().perfectAlpha, 1.0f);
  EXPECT_LT(shown().missAlpha, 0.9f);
  w.StepSeconds(0.2);
  EXPECT_EQ(shown().misses, 0);
  EXPECT_EQ(shown().perfectAlpha, 1.0f);
  // Its own timing: fully shown until 0.7 of its 1.6 s, gone after it.
  w.StepSeconds(0.8);
  EXPECT_EQ(shown().perfectAlpha, 1.0f);
  w.StepSeconds(0.7);
  EXPECT_EQ(shown().perfectAlpha, -1.0f);
}

// Fish swim along x at their own height and depth; two whose heights overlap must lie at depths far enough
// apart that one passes in front of the other instead of through it.
TEST(GameScene, FishThatShareAHeightSwimAtDepthsThatKeepThemApart) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  struct Extent {
    float yMin = 1e9f, yMax = -1e9f, z = 0, halfDepth = 0;
  };
  std::map<std::string, Extent> fish;
  // Over a few swim cycles: the swim animation bends the body.
  for (int sample = 0; sample < 24; ++sample) {
    for (Fish* f : FindObjectsOfType<Fish>()) {
      Extent& e = fish[f->gameObject().name];
      const Vector3 at = f->transform().position();
      e.z = at.z;
      for (MeshRenderer* r : f->gameObject().GetComponentsInChildren<MeshRenderer>()) {
        if (!r->mesh()) continue;
        const Matrix4x4 toWorld = r->transform().localToWorldMatrix();
        for (const Vector3& p : r->mesh()->positions) {
          const Vector3 q = toWorld.MultiplyPoint3x4(p);
          e.yMin = std::min(e.yMin, q.y - at.y);
          e.yMax = std::max(e.yMax, q.y - at.y);
          // Turning round mirrors the fish about its own depth, so the deeper side counts on both.
          e.halfDepth = std::max(e.halfDepth, std::abs(q.z - at.z));
        }
      }
    }
    w.Step(5);
  }
  ASSERT_GE(fish.size(), 10u);
  std::map<std::string, float> heights;
  for (Fish* f : FindObjectsOfType<Fish>()) heights[f->gameObject().name] = f->transform().position().y;
  for (auto a = fish.begin(); a != fish.end(); ++a) {
    for (auto b = std::next(a); b != fish.end(); ++b) {
      const Extent& p = a->second;
      const Extent& q = b->second;
      const float py = heights[a->first], qy = heights[b->first];
      if (py + p.yMax <= qy + q.yMin || qy + q.yMax <= py + p.yMin) continue;
      EXPECT_GE(std::abs(p.z - q.z), p.halfDepth + q.halfDepth) << a->first << " and " << b->first;
    }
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

// The six segments count the misses one by one; a win after k misses leaves k lit; the sixth miss lights
// the whole row and shows the losing strike's message before the overlay comes.
TEST(GameScene, TheStrikeBarLightsOneSegmentPerMissAndNoneForTheWin) {
  for (int misses = 0; misses <= 6; ++misses) {
    GameplayWorld w;
    ASSERT_TRUE(LoadGameScene(w));
    w.Step(2);
    auto* bar = FindObjectOfType<ProgressUI>();
    ASSERT_EQ(bar->_segments.size(), 6u);
    std::vector<Fish*> others = OtherFish();
    for (int i = 0; i < misses; ++i) {
      others[i]->Die();
      EXPECT_EQ(bar->litSegments(), i + 1) << misses;
    }
    GameObject* cue = w.Find("OutOfStrikes");
    ASSERT_NE(cue, nullptr);
    if (misses < 6) {
      EXPECT_FALSE(cue->activeSelf());
      TargetFish()->Die();
      EXPECT_TRUE(ResultState::Value());
    } else {
      EXPECT_FALSE(ResultState::Value());
      EXPECT_TRUE(cue->activeSelf());
    }
    EXPECT_EQ(bar->litSegments(), misses) << misses;
    int lit = 0;
    for (const Ref<ui::Image>& segment : bar->_segments) lit += segment->color.a > 0.5f ? 1 : 0;
    EXPECT_EQ(lit, misses) << misses;
    // The losing strike's message is still up just before the overlay goes up over it.
    if (misses == 6) {
      w.StepSeconds(FishAttackedObserver::TRANSITION_DELAY - 0.05);
      EXPECT_TRUE(w.Find("OutOfStrikes") && w.Find("OutOfStrikes")->activeSelf());
    }
  }
}

TEST(GameScene, ATargetStrikeWinsAtOnce) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  TargetFish()->Die();
  auto* referee = FindObjectOfType<FishAttackedObserver>();
  EXPECT_TRUE(referee->isDecided());
  EXPECT_TRUE(ResultState::Value());
  // The bar counts misses: the winning strike does not fill a segment.
  EXPECT_FLOAT_EQ(FindObjectOfType<ProgressUI>()->progress(), 0.0f);
  EXPECT_EQ(referee->currentCount(), 1);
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
