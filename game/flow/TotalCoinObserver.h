#pragma once
// The coin balance of the current scene. It is read from the save store when the observer wakes, and every
// change is written back before the assignment returns, so the balance survives scenes and runs.
#include "engine/core/Behaviour.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class TotalCoinObserver : public Behaviour {
 public:
  static inline Ref<TotalCoinObserver> Singleton;

  static void Fields(FieldTable<TotalCoinObserver>&) {}

  void Awake() override;

  // The balance as a stream: the current value on subscription, then each change.
  rx::Observable<int> OnChangedCoin() const { return Coin.AsObservable(); }

  // Adds to the balance, saturating at the int range, so a damaged save near the limit cannot overflow.
  void Add(int amount);

  rx::ReactiveProperty<int> Coin{0};
};

}  // namespace wc
