#include "game/ads/InterstitialTimer.h"

#include "engine/core/Time.h"
#include "game/services/RemoteConfigDataStore.h"

namespace wc {

bool InterstitialTimer::CanShow() const {
  float elapsed = Time::time() - startedTime;
  RemoteConfigDataStore* store = RemoteConfigDataStore::Instance();
  // Without a store (a scene-building error, already warned about by Instance) the built-in interval holds.
  constexpr float kBuiltInInterval = 30.0f;
  float interval = store ? store->InterstitialInterval.Value.Get() : kBuiltInInterval;
  return elapsed > interval;
}

void InterstitialTimer::StartTimer() { startedTime = Time::time(); }

}  // namespace wc
