#include "game/flow/TotalCoinObserver.h"

#include <cstdint>
#include <limits>

#include "game/foundation/PersistedValues.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void TotalCoinObserver::Awake() {
  if (!ClaimSingleton(Singleton, *this)) return;
  Coin.SetValue(TotalCoin::Value());
  // The first notification writes back the value just read; from then on every change is stored at once.
  Coin.Subscribe([](int value) { TotalCoin::SetValue(value); });
}

void TotalCoinObserver::Add(int amount) {
  std::int64_t sum = static_cast<std::int64_t>(Coin.Value()) + amount;
  if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) sum = std::numeric_limits<int>::min();
  Coin.SetValue(static_cast<int>(sum));
}

}  // namespace wc
