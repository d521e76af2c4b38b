#pragma once
// Turns the left shoulder toward the drag once per frame: the drag of the frame, scaled by 0.005, tilts
// the left arm's direction in the x-y plane, and the shoulder spins about world z by that angle over the
// frame. Frames without a drag stop the shoulder's spin.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/rx/Subscription.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class DragHandler;
class PlayerModel;

class PlayerController2 : public Behaviour {
 public:
  static constexpr float TURN_PER_PIXEL = 0.005f;

  static void Fields(FieldTable<PlayerController2>& t);


  static float Cross2D(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
  // The shoulder's spin about z, as the signed frame angle (degrees) over the frame duration.
  static float ShoulderRate(Vector2 armLeft, Vector2 moved, float frameSeconds);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void MoveArm(Vector3 pos);

  Ref<DragHandler> _dragHandler;
  Ref<PlayerModel> _playerM;

 private:
  Vector3 _frameMoved{};
  rx::CompositeSubscription _subscriptions;
};

}  // namespace wc
