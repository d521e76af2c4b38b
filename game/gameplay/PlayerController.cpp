/*
 * Turns drag events straight into velocity on the player's end point. Start subscribes to the drag
 * handler, each move event runs through OnMove to MoveArm, and OnDestroy drops the subscriptions.
 */
#include "game/gameplay/PlayerController.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/DragHandler.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/PlayerModel.h"

namespace wc {

void PlayerController::Fields(FieldTable<PlayerController>& t) {
    t.Field("_dragHandler", &PlayerController::_dragHandler);
    t.Field("_player", &PlayerController::_player);
    t.Field("_playerM", &PlayerController::_playerM);
  }

void PlayerController::Start() {
  DragHandler* drag = _dragHandler.Get();
  if (!drag) return;
  Ref<PlayerController> self(this);
  _subscriptions.Add(drag->OnTouchStart().Subscribe(*this, [](const Vector2&) {}));
  _subscriptions.Add(drag->OnTouchEnd().Subscribe(*this, [](const Vector2&) {}));
  // The handler holds a Ref and resolves it on each event, so a controller that is gone is not
  // called.
  _subscriptions.Add(drag->OnTouchMove().Subscribe(*this, [self](const Vector2& d) {
    if (PlayerController* c = self.Get()) c->OnMove(d);
  }));
}

void PlayerController::OnDestroy() { _subscriptions.Dispose(); }

void PlayerController::OnMove(Vector2 delta) {
  // An inactive controller (the other half of the A/B pair) leaves the arm alone.
  if (!isActiveAndEnabled()) return;
  _frameMoved += Vector3{delta.x, delta.y, 0};
  MoveArm(_frameMoved);
  _frameMoved = Vector3::zero();
}

void PlayerController::MoveArm(Vector3 pos) {
  Player* player = _player.Get();
  Rigidbody* body = player ? player->GetRigidbody() : nullptr;
  float dt = Time::deltaTime();
  // The frame time is a divisor below, so a zero-length frame must stop here.
  if (!body || dt <= 0) return;
  // A 10 pixel drag in a 0.02 s frame gives 10 * 0.01 / 0.02 = 5 units per second.
  body->SetVelocity(Vector3{pos.x, pos.y, 0} * UNITS_PER_PIXEL / dt);
}

}  // namespace wc
