#pragma once
// One fish of the game scene. It swims kinematically left and right along world x, one move per fixed step,
// toward random waypoints inside the stage bounds at random speeds for random periods. The stick's tip
// (a trigger on layer ATTACK_POINT) strikes it unless the tip is moving backward along its own up axis,
// which only makes the fish dart off for a second.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"
#include "game/gameplay/ShakeRoutine.h"

namespace wc {

class Animator;
class ParticleSystem;

class Fish : public Behaviour {
 public:
  enum class FishDirection { Left = 0, Right = 1 };

  // Speed of a brushed fish, per fixed step, for BRUSH_SECONDS.
  static constexpr float BRUSHED_SPEED = 0.1f;
  static constexpr float BRUSH_SECONDS = 1.0f;
  // Angles between the tip's down axis and its motion beyond this only brush the fish.
  static constexpr float BRUSH_ANGLE = 150.0f;

  // Defined beside the animation and effect calls (FishLook.cpp).
  static void Fields(FieldTable<Fish>& t);

  void Start() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;

  bool IsTarget() const { return _isTarget; }
  void SetIsTarget(bool isTarget);
  void SetSpeedDefault() { _speed = _defaultSpeed; }

  void Swim();
  void Die();
  void Shake(float duration, float magnitude);
  void DoShake(float duration, float magnitude);

  // Whether a tip whose down axis is `down`, moving with `velocity`, only brushes a fish. A velocity of
  // zero length strikes. The test allows a hair of float noise so that exactly BRUSH_ANGLE strikes.
  static bool IsBrushingContact(Vector3 down, Vector3 velocity);

  // Called with IsTarget when the fish dies.
  Event<bool> OnDied;

  // Read by tests and the bot.
  bool isDied() const { return _isDied; }
  float speed() const { return _speed; }
  float defaultSpeed() const { return _defaultSpeed; }
  FishDirection direction() const { return _direction; }
  float xNext() const { return _xNext; }
  float durationWithSpeed() const { return _durationWithSpeed; }
  float speedChangedTime() const { return _speedChangedTime; }

  Ref<Animator> _controller;
  Ref<ParticleSystem> _effOnTarget;
  // This fish's own picture ("icons/fish_clown.png"), which the compass carries while it is the target;
  // empty leaves the compass's own picture.
  std::string _compassIcon;

  // Exposed for tests that drive single steps.
  void SetSpeed_(float speed);
  void SetDurationWithSpeed_(float duration);
  void SetDirection_(FishDirection direction);
  void SetNextPoint_(float xLeft, float xRight);
  void TurnNextPoint_(float xNext);
  bool _isReachedPoint(FishDirection currentDir, float nextPoint) const;

 private:
  void StrikeBy(Collider& other);
  // The drawn side of the fish, kept apart from the physics side (FishLook.cpp).
  void PlayState(const char* state);
  void SetTargetEffect(bool playing);

  bool _isDied = false;
  float _speed = 0;
  float _durationWithSpeed = 0;
  float _speedChangedTime = 0;
  float _defaultSpeed = 0;
  bool _isTarget = false;
  FishDirection _direction = FishDirection::Left;
  float _xNext = 0;
  Ref<Transform> _transform;
  TransformShaker _shaker;
};

}  // namespace wc

