// The strike test against the real stick tip of the game scene: only a tip moving backward along its own
// up axis (more than 150 degrees from its down axis) brushes a fish; anything else strikes.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

struct Contact {
  Collider* tip;
  Rigidbody* stick;
  Vector3 down;
};

Contact TipOf(GameplayWorld& w) {
  GameObject* tipObject = w.Find("StickTip");
  Contact c{tipObject->GetComponent<Collider>(), tipObject->GetComponent<Collider>()->attachedRigidbody(), {}};
  c.down = -(tipObject->transform().rotation() * Vector3::up());
  return c;
}

// A velocity `degrees` away from `down`, turned in a plane that holds it.
Vector3 AwayFrom(Vector3 down, float degrees) {
  Vector3 axis = Vector3::Cross(down, Vector3::forward()).normalized();
  return Quaternion::AngleAxis(degrees, axis) * down * 3.0f;
}

TEST(StrikeRule, TheAngleTableDecidesBrushOrStrike) {
  Vector3 down{0, -1, 0};
  struct Case {
    Vector3 v;
    bool brush;
  };
  for (Case c : {Case{{0, 0, 0}, false}, Case{{0, -2, 0}, false}, Case{{2, 0, 0}, false}, Case{{0, 2, 0}, true},
                 Case{AwayFrom(down, 149.0f), false}, Case{AwayFrom(down, 150.0f), false},
                 Case{AwayFrom(down, 150.01f), true}, Case{AwayFrom(down, 151.0f), true}}) {
    EXPECT_EQ(Fish::IsBrushingContact(down, c.v), c.brush) << c.v.x << "," << c.v.y << "," << c.v.z;
  }
}

TEST(StrikeRule, ATipMovingBackAt151DegreesBrushesAndAt150Strikes) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  std::vector<Fish*> others;
  for (Fish* f : FindObjectsOfType<Fish>())
    if (!f->IsTarget()) others.push_back(f);
  Contact tip = TipOf(w);
  ASSERT_NE(tip.stick, nullptr);

  Fish* brushed = others[0];
  float before = brushed->defaultSpeed();
  tip.stick->SetVelocity(AwayFrom(tip.down, 151.0f));
  brushed->OnTriggerEnter(*tip.tip);
  EXPECT_FALSE(brushed->isDied());
  EXPECT_FLOAT_EQ(brushed->speed(), Fish::BRUSHED_SPEED);
  EXPECT_FLOAT_EQ(brushed->defaultSpeed(), before);

  Fish* struck = others[1];
  // The stop point moves on down the stick once a fish is placed there.
  const Vector3 stop = w.Find("StopPoint")->transform().position();
  tip.stick->SetVelocity(AwayFrom(tip.down, 150.0f));
  struck->OnTriggerEnter(*tip.tip);
  EXPECT_TRUE(struck->isDied());
  EXPECT_EQ(struck->gameObject().layer, 11);
  EXPECT_EQ(struck->transform().parent(), tip.tip->transform().parent());
  EXPECT_LT(Vector3::Distance(struck->transform().position(), stop), 0.06f);
  EXPECT_EQ(w.haptic.impacts.size(), 1u);

  // The brushed fish darts for a second, then swims at its own speed again (unless a new period began).
  w.StepSeconds(1.05);
  if (brushed->speed() == Fish::BRUSHED_SPEED) ADD_FAILURE() << "still darting after a second";
}

// A second brush 0.5 s after the first darts a full second from itself, not until the first one's second ends.
TEST(StrikeRule, ASecondBrushDartsAFullSecondFromItself) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  Fish* fish = nullptr;
  for (Fish* f : FindObjectsOfType<Fish>())
    if (!f->IsTarget()) fish = f;
  ASSERT_NE(fish, nullptr);
  fish->SetDurationWithSpeed_(100);  // no new swimming period during the test
  auto brush = [&] {
    Contact tip = TipOf(w);
    tip.stick->SetVelocity(AwayFrom(tip.down, 170.0f));
    fish->OnTriggerEnter(*tip.tip);
  };
  brush();
  w.StepSeconds(0.5);
  brush();
  const double second = w.engine().time();
  while (w.engine().time() < second + Fish::BRUSH_SECONDS - 0.05) {
    ASSERT_FLOAT_EQ(fish->speed(), Fish::BRUSHED_SPEED) << w.engine().time() - second;
    w.Step();
  }
  w.StepSeconds(0.1);
  EXPECT_FLOAT_EQ(fish->speed(), fish->defaultSpeed());
  EXPECT_FALSE(fish->isDied());
}

TEST(StrikeRule, OnlyTheTipLayerAndOnlyLivingFishCount) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  Fish* fish = FindObjectOfType<Fish>();
  Collider* shaft = w.Find("StickShaft")->GetComponent<Collider>();
  fish->OnTriggerEnter(*shaft);
  EXPECT_FALSE(fish->isDied());
  Contact tip = TipOf(w);
  tip.stick->SetVelocity({});
  fish->OnTriggerEnter(*tip.tip);
  ASSERT_TRUE(fish->isDied());
  std::size_t pulses = w.haptic.impacts.size();
  fish->OnTriggerEnter(*tip.tip);
  EXPECT_EQ(w.haptic.impacts.size(), pulses);
}

TEST(StrikeRule, SettingsSilenceTheStrikeSoundAndThePulse) {
  GameplayWorld w;
  SoundActive::SetValue(false);
  VibrationActive::SetValue(false);
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  FindObjectOfType<Fish>()->Die();
  EXPECT_TRUE(w.haptic.impacts.empty());
  EXPECT_EQ(w.FindComponent<AudioSource>("StrikeEffects")->playCount(), 0);
  SoundActive::SetValue(true);
  VibrationActive::SetValue(true);
  FindObjectsOfType<Fish>()[1]->Die();
  EXPECT_EQ(w.haptic.impacts.size(), 1u);
  EXPECT_EQ(w.FindComponent<AudioSource>("StrikeEffects")->playCount(), 1);
}

}  // namespace
}  // namespace wc::testing
