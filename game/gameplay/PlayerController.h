#pragma once
// Drives the arm's end point from the drag: each drag delta becomes the end point's velocity, one pixel of
// finger motion in a frame asking for 0.01 world units in that frame. Screen x and y map onto world x and y.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/rx/Subscription.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class DragHandler;
class Player;
class PlayerModel;

class PlayerController : public Behaviour {
 public:
  static constexpr float UNITS_PER_PIXEL = 0.01f;

  static void Fields(FieldTable<PlayerController>& t);


  static float Cross2D(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

  void Start() override;
  void OnDestroy() override;
  void MoveArm(Vector3 pos);

  Ref<DragHandler> _dragHandler;
  Ref<Player> _player;
  Ref<PlayerModel> _playerM;

 private:
  void OnMove(Vector2 delta);
  Vector3 _frameMoved{};
  rx::CompositeSubscription _subscriptions;
};

}  // namespace wc
