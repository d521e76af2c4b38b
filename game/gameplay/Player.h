#pragma once
// The arm as the controllers see it: the end point they drive and the stick it holds.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class Player : public Behaviour {
 public:
  static void Fields(FieldTable<Player>& t) {
    t.Field("_endPointTr", &Player::_endPointTr);
    t.Field("Stick", &Player::Stick);
  }

  Transform* EndPointTr() const { return _endPointTr.Get(); }
  // The end point's body, looked up on first use.
  Rigidbody* GetRigidbody() {
    if (_rb.IsEmpty() && _endPointTr) _rb = Ref<Rigidbody>(_endPointTr->gameObject().GetComponent<Rigidbody>());
    return _rb.Get();
  }

  Ref<Transform> _endPointTr;
  Ref<Rigidbody> Stick;

 private:
  Ref<Rigidbody> _rb;
};

}  // namespace wc
