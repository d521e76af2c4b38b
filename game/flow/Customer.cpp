/*
 * Moves the customer by elapsed time on the fixed step, then runs the arrival sequence exactly
 * once. `_isStopped` is the latch: it ends the movement and keeps OnStop_ from repeating. The
 * request UI is reached through its singleton at each stage.
 */
#include "game/flow/Customer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/flow/CustomerRequestUIManager.h"
#include "game/flow/StopPoint.h"

namespace wc {

void Customer::Start() {
  _transform = Ref<Transform>(transform());
  // Read in Start rather than Awake, because CustomerEntrance may still move the customer in its
  // Awake.
  _startPoint = transform().position();
  if (StopPoint* stop = StopPoint::Singleton.Get()) {
    _stopPoint = stop->transform().position();
  } else {
    // Without a marker the customer asks from where it stands, so the level can still be started.
    Log::Error("Customer '" + gameObject().name + "': the scene has no StopPoint");
    _stopPoint = _startPoint;
  }
  _startTime = Time::time();
}

void Customer::FixedUpdate() {
  if (_isStopped) return;
  const float elapsed = Time::time() - _startTime;
  // A zero or negative duration puts the customer at the stop point on the first step instead of
  // dividing by zero.
  const float t = _duration > 0 ? elapsed / _duration : 1.0f;
  if (Transform* self = _transform.Get()) self->SetPosition(Vector3::Lerp(_startPoint, _stopPoint, t));
  _isStopped = elapsed > _duration;
  if (_isStopped) OnStop_();
}

void Customer::OnStop_() {
  if (Animator* animator = _animator.Get()) {
    animator->CrossFade(STOP_ANIM, STOP_FADE);
  } else {
    Log::Error("Customer '" + gameObject().name + "' has no animator");
  }
  if (CustomerRequestUIManager* ui = CustomerRequestUIManager::Singleton.Get()) {
    ui->ShowComment();
  } else {
    Log::Error("Customer '" + gameObject().name + "': the scene has no CustomerRequestUIManager");
  }
  Invoke(&Customer::ShowPlayBtn, PLAY_BUTTON_DELAY);
}

void Customer::ShowPlayBtn() {
  if (CustomerRequestUIManager* ui = CustomerRequestUIManager::Singleton.Get()) ui->ShowPlayBtn();
}

}  // namespace wc
