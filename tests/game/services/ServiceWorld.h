#pragma once
// A headless world with the service behaviours registered and the scripted services installed.
#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Context.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/services/ServiceComponents.h"
#include "sdk/analytics/AnalyticsService.h"
#include "tests/support/sdk/analytics/ScriptedAnalyticsService.h"
#include "sdk/attribution/AttributionService.h"
#include "tests/support/sdk/attribution/ScriptedAttributionService.h"
#include "sdk/remote_config/RemoteConfigService.h"
#include "tests/support/sdk/remote_config/ScriptedRemoteConfigService.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {

inline const char* kStoreScene = R"({"objects": [
  {"name": "Store", "components": [{"type": "RemoteConfigDataStore"}]},
  {"name": "Sender", "components": [{"type": "FirebaseEventSender"}]}
]})";

// The services outlive the world (they are declared first), so no continuation outlives its service.
struct ServiceDoubles {
  ServiceDoubles() {
    RegisterServiceComponents(Context::Current().Get<ComponentRegistry>());
    Context::Current().Install<sdk::RemoteConfigService>(remoteConfig);
    Context::Current().Install<sdk::AnalyticsService>(analytics);
    Context::Current().Install<sdk::AttributionService>(attribution);
  }
  ~ServiceDoubles() {
    Context::Current().Remove<sdk::RemoteConfigService>();
    Context::Current().Remove<sdk::AnalyticsService>();
    Context::Current().Remove<sdk::AttributionService>();
  }
  std::shared_ptr<sdk::ScriptedRemoteConfigService> remoteConfig = std::make_shared<sdk::ScriptedRemoteConfigService>();
  std::shared_ptr<sdk::ScriptedAnalyticsService> analytics = std::make_shared<sdk::ScriptedAnalyticsService>();
  std::shared_ptr<sdk::ScriptedAttributionService> attribution = std::make_shared<sdk::ScriptedAttributionService>();
};

// Steps frames until `done` holds, giving worker threads a moment between frames; false after
// `wallSeconds` of real time. `settle` runs after each frame (a double's WaitIdle).
template <class Pred, class Settle>
bool StepUntil(TestWorld& world, Pred done, Settle settle, double wallSeconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    world.Step();
    settle();
    if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}
template <class Pred>
bool StepUntil(TestWorld& world, Pred done, double wallSeconds = 10) {
  return StepUntil(world, done, [] {}, wallSeconds);
}

}  // namespace wc::testing
