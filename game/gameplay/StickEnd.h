#pragma once
// Marks the stick's tip (the trigger on layer ATTACK_POINT) and names where a struck fish is held.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class StickEnd : public Behaviour {
 public:
  static void Fields(FieldTable<StickEnd>& t) { t.Field("StopPoint", &StickEnd::StopPoint); }
  Ref<Transform> StopPoint;
};

}  // namespace wc
