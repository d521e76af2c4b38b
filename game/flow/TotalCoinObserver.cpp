#include "game/flow/TotalCoinObserver.h"

#include <cstdint>
#include <limits>

#include "engine/prefs/PrefsStore.h"
#include "game/foundation/PersistedValues.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void TotalCoinObserver::Awake() {
  if (!ClaimSingleton(Singleton, *this)) return;
  Coin.SetValue(TotalCoin::Value());
  // The first notification writes back the value just read; from then on every change is stored at once.
  Coin.Subscribe([this](int value) {
    if (!storing_) TotalCoin::SetValue(value);
  });
}

void TotalCoinObserver::Add(int amount) {
  // The stored balance, not the one read when the scene woke, is what the amount is added to, in the same
  // transaction as the write: anything else that paid coins since then keeps its payment.
  prefs::PrefsBatch batch(prefs::PlayerPrefs::Store());
  std::int64_t sum = static_cast<std::int64_t>(TotalCoin::Value()) + amount;
  if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) sum = std::numeric_limits<int>::min();
  TotalCoin::SetValue(static_cast<int>(sum));
  batch.Commit();
  Show(static_cast<int>(sum));
}

void TotalCoinObserver::Reload() { Show(TotalCoin::Value()); }

void TotalCoinObserver::Show(int stored) {
  storing_ = true;
  Coin.SetValue(stored);
  storing_ = false;
}

}  // namespace wc
