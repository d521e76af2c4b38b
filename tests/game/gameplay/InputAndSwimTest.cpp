// The input surface's four streams (through the real pointer routing) and the smaller rules of swimming,
// the arm's second controller, the follow camera, fish sizes and shakes.
#include <gtest/gtest.h>

#include "engine/fx/TrailRenderer.h"
#include "game/gameplay/DragHandler.h"
#include "game/gameplay/FishSize.h"
#include "game/gameplay/FollowingCameraManager.h"
#include "game/gameplay/ImpulseManager.h"
#include "game/gameplay/PlayerController2.h"
#include "game/gameplay/ShakeRoutine.h"
#include "game/gameplay/StageArea.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

using namespace std::chrono_literals;

struct Streams {
  std::vector<Vector2> starts, moves, ends, taps;
  explicit Streams(DragHandler& d) {
    d.OnTouchStart().Subscribe([this](const Vector2& v) { starts.push_back(v); });
    d.OnTouchMove().Subscribe([this](const Vector2& v) { moves.push_back(v); });
    d.OnTouchEnd().Subscribe([this](const Vector2& v) { ends.push_back(v); });
    d.OnShortTap().Subscribe([this](const Vector2& v) { taps.push_back(v); });
  }
};

class InputSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadGameScene(w));
    w.Step(2);
    drag = FindObjectOfType<DragHandler>();
    streams = std::make_unique<Streams>(*drag);
  }
  void Do(void (*action)(int, Vector2), Vector2 p) {
    action(0, p);
    w.Step();
  }
  GameplayWorld w;
  DragHandler* drag = nullptr;
  std::unique_ptr<Streams> streams;
};

TEST_F(InputSurface, DragsPublishDeltasAndTheReleaseItsLastOne) {
  Do(ui::PointerInput::Down, {100, 200});
  Do(ui::PointerInput::Move, {103, 204});
  Do(ui::PointerInput::Move, {110, 204});
  Do(ui::PointerInput::Up, {111, 206});
  EXPECT_EQ(streams->starts, std::vector<Vector2>{Vector2(100, 200)});
  EXPECT_EQ(streams->moves, (std::vector<Vector2>{{3, 4}, {7, 0}}));
  // A lifted finger also leaves the surface: the exit publishes its (now zero) delta too.
  EXPECT_EQ(streams->ends, (std::vector<Vector2>{{1, 2}, {0, 0}}));
  EXPECT_FALSE(drag->isIn());
  // The trail followed the finger onto the arm's plane.
  auto* trail = w.Find("FingerTrail")->GetComponent<TrailRenderer>();
  EXPECT_GT(trail->positionCount(), 0);
  EXPECT_NEAR(trail->transform().position().z, -0.1f, 1e-3f);
}

TEST_F(InputSurface, AShortStillTapPublishesItsPressPositionALongOneNothing) {
  Do(ui::PointerInput::Down, {50, 60});
  w.AdvanceWallClock(150ms);
  Do(ui::PointerInput::Up, {51, 61});
  EXPECT_EQ(streams->taps, std::vector<Vector2>{Vector2(50, 60)});
  Do(ui::PointerInput::Down, {80, 60});
  w.AdvanceWallClock(250ms);
  Do(ui::PointerInput::Up, {80, 60});
  Do(ui::PointerInput::Down, {80, 60});
  w.AdvanceWallClock(200ms);
  Do(ui::PointerInput::Up, {82, 60});  // 4 square pixels: too far
  EXPECT_EQ(streams->taps.size(), 1u);
}

// A second finger on the surface while the first drags: the first keeps its own deltas (no jump toward the
// second), the second publishes nothing, and lifting it leaves the first finger's drags going.
TEST_F(InputSurface, ASecondFingerIsIgnoredWhileTheFirstIsDown) {
  auto finger = [this](void (*action)(int, Vector2), int id, Vector2 p) {
    action(id, p);
    w.Step();
  };
  finger(ui::PointerInput::Down, 0, {100, 200});
  finger(ui::PointerInput::Move, 0, {110, 200});
  finger(ui::PointerInput::Down, 1, {300, 500});
  finger(ui::PointerInput::Move, 0, {120, 200});
  finger(ui::PointerInput::Move, 1, {310, 520});
  finger(ui::PointerInput::Up, 1, {310, 520});
  finger(ui::PointerInput::Move, 0, {130, 205});
  EXPECT_EQ(streams->starts, std::vector<Vector2>{Vector2(100, 200)});
  EXPECT_EQ(streams->moves, (std::vector<Vector2>{{10, 0}, {10, 0}, {10, 5}}));
  EXPECT_TRUE(streams->ends.empty());
  EXPECT_TRUE(drag->isIn());
  finger(ui::PointerInput::Up, 0, {131, 205});
  EXPECT_EQ(streams->ends, (std::vector<Vector2>{{1, 0}, {0, 0}}));
  // With the first finger up, the next press is followed, whichever finger it is.
  finger(ui::PointerInput::Down, 1, {300, 500});
  finger(ui::PointerInput::Move, 1, {303, 500});
  EXPECT_EQ(streams->starts.back(), Vector2(300, 500));
  EXPECT_EQ(streams->moves.back(), Vector2(3, 0));
}

TEST_F(InputSurface, HandlerRulesOnTheirOwn) {
  ui::PointerEventData e;
  // Leaving ends the touch once; drags are then ignored until the pointer enters again.
  e.position = {10, 10};
  drag->OnPointerDown(e);
  e.position = {30, 10};
  drag->OnPointerExit(e);
  drag->OnDrag(e);
  e.position = {35, 10};
  drag->OnPointerUp(e);
  EXPECT_EQ(streams->ends, std::vector<Vector2>{Vector2(20, 0)});
  EXPECT_TRUE(streams->moves.empty());
  // Re-entering while pressed resumes from the last position recorded before leaving.
  drag->OnPointerDown(e);  // at 35
  e.position = {60, 10};
  drag->OnPointerExit(e);
  drag->OnPointerEnter(e);
  e.position = {90, 10};
  drag->OnDrag(e);
  EXPECT_EQ(streams->moves, std::vector<Vector2>{Vector2(55, 0)});
  // Two presses and one release: the release pairs with the later press.
  streams->taps.clear();
  e.position = {1, 1};
  drag->OnPointerDown(e);
  e.position = {5, 5};
  drag->OnPointerDown(e);
  drag->OnPointerUp(e);
  EXPECT_EQ(streams->taps, std::vector<Vector2>{Vector2(5, 5)});
}

TEST(Swim, WaypointsPeriodsAndDirection) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(2);
  Fish* fish = FindObjectOfType<Fish>();
  Transform& t = fish->transform();
  // A waypoint exactly at the fish heads right; one step later it is passed.
  fish->_TurnNextPoint(t.position().x);
  EXPECT_EQ(fish->direction(), Fish::FishDirection::Right);
  EXPECT_NEAR(t.eulerAngles().y, 180.0f, 1e-3f);
  EXPECT_FALSE(fish->_isReachedPoint(Fish::FishDirection::Right, t.position().x));
  float x = t.position().x;
  fish->Swim();
  EXPECT_NEAR(t.position().x, x + fish->speed(), 1e-5f);
  EXPECT_TRUE(fish->_isReachedPoint(Fish::FishDirection::Right, x));
  fish->_SetDirection(Fish::FishDirection::Left);
  x = t.position().x;
  fish->Swim();
  EXPECT_NEAR(t.position().x, x - fish->speed(), 1e-5f);
  // Equal bounds put every waypoint at that x.
  fish->_SetNextPoint(1.25f, 1.25f);
  EXPECT_FLOAT_EQ(fish->xNext(), 1.25f);
  // Speeds: the first period 0.01..0.09, later ones 0.01..0.05, each 2 to 4 s long.
  for (Fish* f : FindObjectsOfType<Fish>()) {
    EXPECT_GE(f->defaultSpeed(), 0.0099f);
    EXPECT_LE(f->defaultSpeed(), 0.0901f);
  }
  w.StepSeconds(4.1);
  for (Fish* f : FindObjectsOfType<Fish>()) {
    EXPECT_LE(f->defaultSpeed(), 0.0501f);
    EXPECT_GE(f->durationWithSpeed(), 2.0f);
    EXPECT_LE(f->durationWithSpeed(), 4.0f);
  }
}

TEST(Swim, TheStageTakesItsBoundsFromTheMarkers) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step(1);
  StageArea* stage = StageArea::Singleton.Get();
  ASSERT_NE(stage, nullptr);
  EXPECT_FLOAT_EQ(stage->Left(), -5.5f);
  EXPECT_FLOAT_EQ(stage->Right(), 5.5f);
  for (Fish* f : FindObjectsOfType<Fish>()) {
    EXPECT_GE(f->xNext(), -5.5f);
    EXPECT_LE(f->xNext(), 5.5f);
  }
}

TEST(ArmMath, SecondControllerTurnsTheShoulderTowardTheDrag) {
  // Arm straight up; a drag to the left turns counter-clockwise (positive z), to the right clockwise.
  float left = PlayerController2::ShoulderRate({0, 1}, {-100, 0}, 0.1f);
  float right = PlayerController2::ShoulderRate({0, 1}, {100, 0}, 0.1f);
  float expected = std::atan(0.5f) * Mathf::Rad2Deg / 0.1f;
  EXPECT_NEAR(left, expected, 1e-2f);
  EXPECT_NEAR(right, -expected, 1e-2f);
  EXPECT_FLOAT_EQ(PlayerController2::ShoulderRate({0, 1}, {0, 0}, 0.1f), 0.0f);
  EXPECT_FLOAT_EQ(PlayerController2::Cross2D({1, 0}, {0, 1}), 1.0f);
}

TEST(Camera, FollowEasesByFrameTimeTimesDamperAndJumpsOnLongFrames) {
  for (float frame : {0.1f, 0.34f}) {
    EngineOptions o = PhoneFrames();
    o.virtualFrameSeconds = frame;
    GameplayWorld w(o);
    ASSERT_TRUE(LoadGameScene(w));
    w.Step();
    auto* follow = FindObjectOfType<FollowingCameraManager>();
    Transform* rig = follow->_camera.Get();
    Vector3 desired = follow->DesiredPosition();
    rig->SetPosition(desired + Vector3{10, 0, 0});
    w.Step();
    float expected = frame * 3 >= 1 ? 0.0f : 10 * (1 - frame * 3);
    EXPECT_NEAR(rig->position().x - desired.x, expected, 1e-3f) << frame;
  }
}

TEST(Looks, FishSizeUnitsAndOverlappingShakesRestoreTheirStart) {
  GameplayWorld w;
  ASSERT_TRUE(LoadGameScene(w));
  w.Step();
  GameObject* o = w.engine().CreateGameObject("Sized");
  auto* size = o->AddComponent<FishSize>();
  size->unit = FishSize::Unit::Centimetre;
  size->size = 50;
  w.Step();
  EXPECT_EQ(o->transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));
  size->unit = FishSize::Unit::Metre;
  size->size = 2;
  size->Start();
  EXPECT_EQ(o->transform().localScale(), Vector3(2, 2, 2));

  Fish* fish = FindObjectOfType<Fish>();
  fish->SetEnabled(false);  // hold it still
  Vector3 start = fish->transform().localPosition();
  fish->DoShake(0.2f, 0.05f);
  w.Step(3);
  fish->DoShake(0.05f, 0.05f);  // remembers a shaken position
  w.StepSeconds(0.4);
  EXPECT_EQ(fish->transform().localPosition(), start);
}

// Two strikes within 0.1 s shake the camera twice; whichever shake ends last, the camera (and a fish shaken
// twice) ends where it rested before the first.
TEST(Looks, OverlappingShakesEndAtTheRestPosition) {
  struct Case {
    const char* name;
    bool camera;
    float first, second;
    int framesBetween;
  };
  const Case cases[] = {
      {"camera, the later shake ends last", true, 0.1f, 0.1f, 3},
      {"camera, the first shake ends last", true, 0.3f, 0.05f, 2},
      {"fish, the later shake ends last", false, 0.1f, 0.4f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameplayWorld w;
    ASSERT_TRUE(LoadGameScene(w));
    w.Step();
    ImpulseManager* impulse = ImpulseManager::Singleton.Get();
    ASSERT_NE(impulse, nullptr);
    Fish* fish = FindObjectOfType<Fish>();
    fish->SetEnabled(false);  // hold it still
    Transform& shaken = c.camera ? impulse->_camera->transform() : fish->transform();
    const Vector3 rest = shaken.localPosition();
    auto shake = [&](float duration) {
      if (c.camera) impulse->Shake(duration, ImpulseManager::IMPULSE_MAGNITUDE);
      else fish->DoShake(duration, 0.05f);
    };
    shake(c.first);
    w.Step(c.framesBetween);
    ASSERT_FALSE(shaken.localPosition() == rest);  // shaking
    shake(c.second);
    w.StepSeconds(0.6);
    EXPECT_EQ(shaken.localPosition(), rest);
  }
}

}  // namespace
}  // namespace wc::testing
