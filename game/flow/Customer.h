#pragma once
// A title-scene customer: walks from where it stands to the stop point in `_duration` seconds, then gestures,
// shows its request and, a second later, the play button.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/anim/Animator.h"

namespace wc {

class Customer : public Behaviour {
 public:
  static constexpr const char* STOP_ANIM = "ArmGesture";
  static constexpr float STOP_FADE = 0.5f;
  static constexpr float PLAY_BUTTON_DELAY = 1.0f;

  static void Fields(FieldTable<Customer>& t) {
    t.Field("_animator", &Customer::_animator);
    t.Field("_duration", &Customer::_duration);
  }

  void Start() override;
  void FixedUpdate() override;
  void ShowPlayBtn();

  bool IsStopped() const { return _isStopped; }
  float StartTime() const { return _startTime; }
  Vector3 StopPosition() const { return _stopPoint; }

  Ref<Animator> _animator;
  float _duration = 1.0f;

 private:
  void OnStop_();

  Vector3 _startPoint{};
  Vector3 _stopPoint{};
  Ref<Transform> _transform;
  float _startTime = 0;
  bool _isStopped = false;
};

}  // namespace wc
