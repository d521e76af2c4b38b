#pragma once
// The whole game headless, for tests that run the real scenes: every component the app registers, the frame
// modules the app adds (physics, tweens, UI), and a scripted double in place of every outside service.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/sdk/ads/ScriptedAdService.h"
#include "tests/support/sdk/analytics/ScriptedAnalyticsService.h"
#include "tests/support/sdk/attribution/ScriptedAttributionService.h"
#include "tests/support/sdk/haptics/RecordingHaptics.h"
#include "tests/support/sdk/links/RecordingLinkOpener.h"
#include "tests/support/sdk/notifications/ScriptedNotificationService.h"
#include "tests/support/sdk/remote_config/ScriptedRemoteConfigService.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {

// Installed before the world and withdrawn after it, so no behaviour outlives the service it calls.
struct ScriptedServices {
  ScriptedServices();
  ~ScriptedServices();
  std::shared_ptr<sdk::ScriptedRemoteConfigService> remoteConfig;
  std::shared_ptr<sdk::ScriptedAnalyticsService> analytics;
  std::shared_ptr<sdk::ScriptedAttributionService> attribution;
  std::shared_ptr<sdk::ScriptedAdService> ads;
  notifications::ScriptedNotificationService notifications;
  links::RecordingLinkOpener links;
  haptics::RecordingHaptics haptics;
};

class GameWorld {
 public:
  GameWorld();
  ~GameWorld();

  // The first scene of a run, with the long-lived services instantiated first when the scene does not hold
  // them (as the app does for --scene NAME).
  bool Start(const std::string& scene);
  void Step(int frames = 1) { world.Step(frames); }
  void StepSeconds(double seconds) { world.StepSeconds(seconds); }
  // A finger tap at a screen point, routed at the start of the next frame.
  void Tap(Vector2 screen);
  std::string SceneName() const { return SceneManager::GetActiveScene().name(); }
  bool Active(const std::string& name) const;

  ScriptedServices services;
  TestWorld world;
  PhysicsWorld physics;
  tween::TweenModule tweens;
  ui::UiModule ui;
  std::vector<Registration> modules;  // physics, tweens and the UI, in their phases
};

}  // namespace wc::testing
