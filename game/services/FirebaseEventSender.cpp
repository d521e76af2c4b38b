#include "game/services/FirebaseEventSender.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/services/RemoteConfigDataStore.h"
#include "sdk/analytics/AnalyticsService.h"

namespace wc {
namespace {

void Send(std::string_view name, const std::vector<sdk::Parameter>& parameters = {}) {
  if (auto service = sdk::AnalyticsService::Current()) {
    service->LogEvent(name, parameters);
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
  Send(sdk::kEventLevelEnd, {{std::string(sdk::kParameterLevel), std::to_string(level)}});
  PostConversionEventIfNeed(level);
}

void FirebaseEventSender::PostConversionEventIfNeed(int level) {
  RemoteConfigDataStore* store = RemoteConfigDataStore::Instance();
  if (store && store->ConversionPlayTimes.Value.Contains(level)) Send("level_" + std::to_string(level));
}

void FirebaseEventSender::PostEventOnINSTShownIfNeed(int times) {
  PostEventOnINSTShown(times);
  RemoteConfigDataStore* store = RemoteConfigDataStore::Instance();
  if (store && store->ConversionInstTimes.Value.Contains(times)) Send("inst_times_" + std::to_string(times));
}

void FirebaseEventSender::PostEventOnINSTShown(int times) { Send("inst_shown", {{"times", std::to_string(times)}}); }

}  // namespace wc
