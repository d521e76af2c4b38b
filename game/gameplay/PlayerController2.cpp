/*
 * Collects drag deltas as they arrive and spends them once per update as a spin of the left
 * shoulder. The move handler only adds to the frame's sum; Update passes that sum to MoveArm and
 * then clears it, so several events in one frame count as a single drag.
 */
#include "game/gameplay/PlayerController2.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/DragHandler.h"
#include "game/gameplay/PlayerModel.h"

namespace wc {

void PlayerController2::Fields(FieldTable<PlayerController2>& t) {
    t.Field("_dragHandler", &PlayerController2::_dragHandler);
    t.Field("_playerM", &PlayerController2::_playerM);
  }

void PlayerController2::Start() {
  DragHandler* drag = _dragHandler.Get();
  if (!drag) return;
  Ref<PlayerController2> self(this);
  _subscriptions.Add(drag->OnTouchStart().Subscribe(*this, [](const Vector2&) {}));
  _subscriptions.Add(drag->OnTouchEnd().Subscribe(*this, [](const Vector2&) {}));
  _subscriptions.Add(drag->OnTouchMove().Subscribe(*this, [self](const Vector2& d) {
    if (PlayerController2* c = self.Get()) c->_frameMoved += Vector3{d.x, d.y, 0};
  }));
}

void PlayerController2::OnDestroy() { _subscriptions.Dispose(); }

void PlayerController2::Update() {
  MoveArm(_frameMoved);
  _frameMoved = Vector3::zero();
}

float PlayerController2::ShoulderRate(Vector2 a, Vector2 moved, float frameSeconds) {
  Vector2 t = a + moved * TURN_PER_PIXEL;
  float angle = Vector2::Angle(a, t);
  // Combined with the minus below, a counter-clockwise turn gives a positive rate. For arm (0, 1)
  // and a drag of (20, 0), the tilted arm is (0.1, 1), the cross product is -0.1 and the angle
  // about 5.7 degrees, so the rate is negative.
  float sign = Cross2D(a, t) > 0 ? -1.0f : 1.0f;
  return frameSeconds > 0 ? -(sign * angle) / frameSeconds : 0.0f;
}

void PlayerController2::MoveArm(Vector3 pos) {
  Log::Debug("moveArm");
  PlayerModel* model = _playerM.Get();
  Rigidbody* shoulder = model ? model->ShoulderLeft.Get() : nullptr;
  if (!shoulder) return;
  Vector3 arm = model->ArmLeftVec();
  float rate = ShoulderRate({arm.x, arm.y}, {pos.x, pos.y}, Time::deltaTime());
  shoulder->SetAngularVelocity({0, 0, rate});
}

}  // namespace wc
