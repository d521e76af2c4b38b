/*
 * Runs a fish from its first waypoint to its death on the stick. Each fixed step may draw a new
 * speed, picks a new waypoint once the old one is passed, and then moves the fish. A trigger
 * contact with the stick's tip either speeds the fish up for a while or attaches it to the stick
 * and calls Die. _isDied ends both swimming and further contacts, and the effects and the OnDied
 * event follow from Die.
 */
#include "game/gameplay/Fish.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/ProjectConstants.h"
#include "game/gameplay/FishAttackedParticleManager.h"
#include "game/gameplay/ImpulseManager.h"
#include "game/gameplay/SEManager.h"
#include "game/gameplay/StageArea.h"
#include "game/gameplay/StickEnd.h"

namespace wc {
namespace {

constexpr float kDieShakeDuration = 0.4f;
constexpr float kDieShakeMagnitude = 0.05f;

// Returns null after logging when the scene has no stage; callers then keep their present
// waypoint.
StageArea* Stage(const GameObject& fish) {
  StageArea* stage = StageArea::Singleton.Get();
  if (!stage) {
    Log::Error("Fish '" + fish.name + "' found no StageArea in the scene");
    return nullptr;
  }
  // The bounds must be there before the first waypoint, whatever order the scene starts in.
  if (!stage->HasBounds()) stage->MeasureBounds();
  return stage;
}

}  // namespace

void Fish::Start() {
  _transform = Ref<Transform>(transform());
  // The upper end of the integer range is excluded, as the message pick in FishAttackedObserver
  // also needs. Speeds here are 0.01 to 0.09 per fixed step, held for 2 to 4 seconds.
  _SetSpeed(static_cast<float>(Random::Range(1, 10)) * 0.01f);
  _SetDurationWithSpeed(static_cast<float>(Random::Range(2, 5)));
  if (StageArea* stage = Stage(gameObject())) _SetNextPoint(stage->Left(), stage->Right());
}

void Fish::FixedUpdate() {
  // A dead fish hangs on the stick, and swimming on would carry it away from there.
  if (_isDied) return;
  if (Time::time() > _speedChangedTime + _durationWithSpeed) {
    _SetSpeed(static_cast<float>(Random::Range(1, 6)) * 0.01f);
    _SetDurationWithSpeed(static_cast<float>(Random::Range(2, 5)));
  }
  if (_isReachedPoint(_direction, _xNext)) {
    if (StageArea* stage = Stage(gameObject())) _SetNextPoint(stage->Left(), stage->Right());
  }
  Swim();
}

void Fish::SetIsTarget(bool isTarget) {
  _isTarget = isTarget;
  SetTargetEffect(isTarget);
}

void Fish::_SetSpeed(float speed) {
  _speed = speed;
  // Kept beside _speed so that SetSpeedDefault has a speed to return to. A restore still pending
  // from a brush then brings back the newest drawn speed, not an older one.
  _defaultSpeed = speed;
}

void Fish::_SetDurationWithSpeed(float duration) {
  _durationWithSpeed = duration;
  _speedChangedTime = Time::time();
}

void Fish::_SetDirection(FishDirection direction) {
  _direction = direction;
  // The yaw is more than looks: Swim takes its direction of travel from this rotation.
  transform().SetRotation(Quaternion::Euler(0, direction == FishDirection::Right ? 180.0f : 0.0f, 0));
}

void Fish::_SetNextPoint(float xLeft, float xRight) {
  _xNext = Random::Range(xLeft, xRight);
  _TurnNextPoint(_xNext);
}

void Fish::_TurnNextPoint(float xNext) {
  _SetDirection(xNext >= transform().position().x ? FishDirection::Right : FishDirection::Left);
}

// The test depends on the direction because a step can jump over the waypoint. Swimming right from
// 1.98 at 0.05 toward 2.0, the fish lands on 2.03, which counts as reached on the next step.
bool Fish::_isReachedPoint(FishDirection currentDir, float nextPoint) const {
  float x = transform().position().x;
  switch (currentDir) {
    case FishDirection::Right: return x > nextPoint;
    case FishDirection::Left: return x < nextPoint;
  }
  return false;
}

void Fish::Swim() {
  Transform& t = transform();
  // The forward axis turned a quarter about the vertical: -x at yaw 0, +x at yaw 180.
  Vector3 travel = Quaternion::AngleAxis(-90.0f, Vector3::up()) * t.forward();
  // _speed is a distance per fixed step, not per second, so 0.05 covers 2.5 units in 50 steps.
  t.SetPosition(t.position() + travel * _speed);
}

bool Fish::IsBrushingContact(Vector3 down, Vector3 velocity) {
  double dd = double(down.x) * down.x + double(down.y) * down.y + double(down.z) * down.z;
  double vv = double(velocity.x) * velocity.x + double(velocity.y) * velocity.y + double(velocity.z) * velocity.z;
  double denom = std::sqrt(dd * vv);
  // A tip at rest has no direction of motion, so it counts as a strike.
  if (denom < 1e-15) return false;
  double dot = double(down.x) * velocity.x + double(down.y) * velocity.y + double(down.z) * velocity.z;
  // Rounding can push the quotient just past -1, where acos gives NaN. The comparison below would
  // then be false, and a tip moving straight backward would strike.
  double angle = std::acos(std::clamp(dot / denom, -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
  // With down at (0, -1, 0), a tip moving along (0, 1, 0) gives 180 degrees and brushes; one
  // moving sideways gives 90 and strikes.
  return angle > double(BRUSH_ANGLE) + 1e-4;
}

void Fish::OnTriggerEnter(Collider& other) {
  // The fish stays attached to the stick after death, so a later contact must not run Die and
  // report the death again.
  if (other.gameObject().layer != LayerNo::ATTACK_POINT || _isDied) return;
  Vector3 down = -(other.transform().rotation() * Vector3::up());
  Rigidbody* body = other.attachedRigidbody();
  Vector3 v = body ? body->velocity() : Vector3::zero();
  if (IsBrushingContact(down, v)) {
    // _defaultSpeed is left alone, as the restore below reads it.
    _speed = BRUSHED_SPEED;
    // A second brush darts a full second from itself: the first one's restore must not cut it short.
    CancelInvoke(&Fish::SetSpeedDefault);
    Invoke(&Fish::SetSpeedDefault, BRUSH_SECONDS);
    return;
  }
  StrikeBy(other);
}

void Fish::StrikeBy(Collider& other) {
  // The fish hangs on the trigger's parent, not on the trigger. Without a parent or a stop point
  // it dies where it is.
  Transform* carrier = other.transform().parent();
  transform().SetParent(carrier, true);
  if (StickEnd* end = other.gameObject().GetComponent<StickEnd>(); end && end->StopPoint) {
    transform().SetPosition(end->StopPoint->position());
  } else if (carrier) {
    transform().SetPosition(carrier->position());
  }
  // Die comes after the move because it reads the position for the impulse and the particles.
  Die();
}

void Fish::Die() {
  // Set first, so whatever the calls below trigger already finds the fish dead. A missing manager
  // costs only its own effect and a log line.
  _isDied = true;
  Vector3 at = transform().position();
  if (ImpulseManager* impulse = ImpulseManager::Singleton.Get()) {
    impulse->Impulse(at);
  } else {
    Log::Error("Fish '" + gameObject().name + "' died with no ImpulseManager in the scene");
  }
  Shake(kDieShakeDuration, kDieShakeMagnitude);
  PlayState("Die");
  gameObject().layer = LayerNo::DIED_TARGET;
  if (FishAttackedParticleManager* particles = FishAttackedParticleManager::Singleton.Get()) {
    particles->PlayEffect(at);
  } else {
    Log::Error("Fish '" + gameObject().name + "' died with no FishAttackedParticleManager in the scene");
  }
  if (SEManager* se = SEManager::Singleton.Get()) {
    se->PlayFishAttack();
  } else {
    Log::Error("Fish '" + gameObject().name + "' died with no SEManager in the scene");
  }
  // Listeners run last, when the fish already has its new layer.
  if (OnDied.ListenerCount() > 0) OnDied.Invoke(_isTarget);
}

void Fish::Shake(float duration, float magnitude) { DoShake(duration, magnitude); }

void Fish::DoShake(float duration, float magnitude) {
  StartCoroutine(_shaker.Shake(Ref<Transform>(transform()), duration, magnitude));
}

}  // namespace wc
