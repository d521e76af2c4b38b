#pragma once
// Marks where the title scene's customer stops at the counter.
#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

class StopPoint : public Behaviour {
 public:
  static inline Ref<StopPoint> Singleton;
  static void Fields(FieldTable<StopPoint>&) {}
  void Awake() override { ClaimSingleton(Singleton, *this); }
};

}  // namespace wc
