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

  // Adds to the stored balance, saturating at the int range, so a damaged save near the limit cannot
  // overflow. Throws PrefsError when the sum cannot be stored; the balance shown then stays as it was.
  // Inside a batch, the caller reloads the balance when the batch fails.
  void Add(int amount);
  // Shows the stored balance again, for example after a batch that paid coins failed to commit.
  void Reload();

  rx::ReactiveProperty<int> Coin{0};

 private:
  void Show(int stored);  // sets Coin to a value already in the store, writing nothing
  bool storing_ = false;
};

}  // namespace wc
