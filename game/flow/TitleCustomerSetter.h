#pragma once
// Picks the title scene's customer and the fish it asks for by the number of levels cleared so far.
#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "game/flow/SceneObjectPoly.h"

namespace wc {

class TitleCustomerSetter : public Behaviour {
 public:
  static void Fields(FieldTable<TitleCustomerSetter>& t) {
    t.Field("_customerPoly", &TitleCustomerSetter::_customerPoly);
    t.Field("_fishPoly", &TitleCustomerSetter::_fishPoly);
  }

  void Start() override;
  // `level` counts from 1: shows customer and fish number level - 1 (wrapped by their counts).
  void Init(int level);

  Ref<SceneObjectPoly> _customerPoly;
  Ref<SceneObjectPoly> _fishPoly;
};

}  // namespace wc
