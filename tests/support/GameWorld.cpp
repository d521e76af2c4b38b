#include "tests/support/GameWorld.h"

#include "app/Boot.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerInput.h"

namespace wc::testing {

ScriptedServices::ScriptedServices()
    : remoteConfig(std::make_shared<sdk::ScriptedRemoteConfigService>()),
      analytics(std::make_shared<sdk::ScriptedAnalyticsService>()),
      attribution(std::make_shared<sdk::ScriptedAttributionService>()),
      ads(std::make_shared<sdk::ScriptedAdService>()) {
  sdk::RemoteConfigService::SetCurrent(remoteConfig);
  sdk::AnalyticsService::SetCurrent(analytics);
  sdk::AttributionService::SetCurrent(attribution);
  sdk::AdService::SetCurrent(ads);
  notifications::SetCurrentNotificationService(&notifications);
  links::SetCurrentLinkOpener(&links);
  haptics::SetCurrentHaptics(&haptics);
}

ScriptedServices::~ScriptedServices() {
  haptics::SetCurrentHaptics(nullptr);
  links::SetCurrentLinkOpener(nullptr);
  notifications::SetCurrentNotificationService(nullptr);
  sdk::AdService::SetCurrent(nullptr);
  sdk::AttributionService::SetCurrent(nullptr);
  sdk::AnalyticsService::SetCurrent(nullptr);
  sdk::RemoteConfigService::SetCurrent(nullptr);
}

GameWorld::GameWorld() {
  app::RegisterAllComponents(ComponentRegistry::Global());
  ui::UiSystem::Global().Reset();
  ui::PointerInput::Clear();
  ui::UiSystem::Global().SetScreenSize(540, 960);
  tween::DOTween::KillAll();
  modules.push_back(world.engine().AddModule(ModulePhase::Simulation, physics));
  modules.push_back(world.engine().AddModule(ModulePhase::Tween, tweens));
  modules.push_back(world.engine().AddModule(ModulePhase::Ui, ui));
}

GameWorld::~GameWorld() {
  modules.clear();
  tween::DOTween::KillAll();
  ui::UiSystem::Global().Reset();
  ui::PointerInput::Clear();
}

bool GameWorld::Start(const std::string& scene) {
  if (!world.Load(scene)) return false;
  if (world.Find("Services")) return true;
  return world.files().Instantiate("Services", nullptr) != nullptr;
}

void GameWorld::Tap(Vector2 screen) {
  ui::PointerInput::Down(0, screen);
  ui::PointerInput::Up(0, screen);
}

bool GameWorld::Active(const std::string& name) const {
  GameObject* o = world.Find(name);
  return o && o->activeInHierarchy();
}

}  // namespace wc::testing
