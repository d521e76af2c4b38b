#include "game/services/TenjinManager.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "sdk/attribution/AttributionService.h"

#ifndef WC_TENJIN_API_KEY
#error "WC_TENJIN_API_KEY must be defined by the build"
#endif

namespace wc {

const std::string TenjinManager::API_KEY = WC_TENJIN_API_KEY;

void TenjinManager::Start() {
  // A copy in a later scene has already asked to be removed when it woke; it is gone after this frame.
  if (Instance() != this) return;
  Connect();
  DontDestroyOnLoad(gameObject());
}

void TenjinManager::OnApplicationPause(bool paused) {
  if (Instance() != this) return;
  if (paused) {
    _paused = true;
    return;
  }
  if (!_paused) return;
  _paused = false;
  Connect();
}

void TenjinManager::Connect() {
  auto service = Context::Current().FindShared<sdk::AttributionService>();
  if (!service) {
    Log::Error("No attribution service is installed; the connect was skipped");
    return;
  }
  if (auto client = service->GetInstance(API_KEY)) client->Connect();
}

}  // namespace wc
