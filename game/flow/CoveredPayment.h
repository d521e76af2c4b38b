#pragma once
// A payment the player did not see: the balance grew just before the transition overlay covered its scene.
// It rides on the overlay's object, which survives scene loads, until the next scene that shows coins takes
// it and counts it up in sight.
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

class CoveredPayment : public Behaviour {
 public:
  static inline Ref<CoveredPayment> Singleton;
  static void Fields(FieldTable<CoveredPayment>&) {}

  void Awake() override { ClaimSingleton(Singleton, *this); }

  // `balanceBefore` is what the coin counter showed before the payment; of several payments made before one
  // is shown, the earliest balance is kept, so the count covers them all.
  void Carry(int balanceBefore) {
    if (!_from || balanceBefore < *_from) _from = balanceBefore;
  }
  // The balance to count up from, once; nothing when every payment was seen.
  std::optional<int> Take() {
    std::optional<int> from = _from;
    _from.reset();
    return from;
  }

 private:
  std::optional<int> _from;
};

}  // namespace wc
