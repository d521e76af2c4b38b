#include "game/services/FirebaseEventSender.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/services/RemoteConfigDataStore.h"
#include "sdk/analytics/AnalyticsService.h"

namespace wc {
namespace {

// Every event here reports one counted thing, a finished level or a seen interstitial, so each carries the key
// of that thing: the same level or count posted again (its step ran again after the game was stopped before
// the count was stored) is recorded once.
void Send(const std::string& key, std::string_view name, const std::vector<sdk::Parameter>& parameters = {}) {
  if (auto service = sdk::AnalyticsService::Current()) {
    service->LogEventOnce(key, name, parameters);
  } else {
    Log::Error("No analytics service is installed; the event \"" + std::string(name) + "\" was not sent");
  }
}

}  // namespace

void FirebaseEventSender::Start() {
  // A copy in a later scene has already asked to be removed when it woke; it is gone after this frame.
  if (Instance() != this) return;
  DontDestroyOnLoad(gameObject());
}

void FirebaseEventSender::PostLevelEnd(int level) {
  Log::Info("level_end: {level: " + std::to_string(level));
  Send(std::string(sdk::kEventLevelEnd) + ":" + std::to_string(level), sdk::kEventLevelEnd,
       {{std::string(sdk::kParameterLevel), std::to_string(level)}});
  PostConversionEventIfNeed(level);
}

void FirebaseEventSender::PostConversionEventIfNeed(int level) {
  RemoteConfigDataStore* store = RemoteConfigDataStore::Instance();
  if (store && store->ConversionPlayTimes.Value.Contains(level)) {
    const std::string name = "level_" + std::to_string(level);
    Send(name, name);
  }
}

void FirebaseEventSender::PostEventOnINSTShownIfNeed(int times) {
  PostEventOnINSTShown(times);
  RemoteConfigDataStore* store = RemoteConfigDataStore::Instance();
  if (store && store->ConversionInstTimes.Value.Contains(times)) {
    const std::string name = "inst_times_" + std::to_string(times);
    Send(name, name);
  }
}

void FirebaseEventSender::PostEventOnINSTShown(int times) {
  Send("inst_shown:" + std::to_string(times), "inst_shown", {{"times", std::to_string(times)}});
}

}  // namespace wc
