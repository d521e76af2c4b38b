/*
 * Builds a playable game around a TestWorld with scripted services in place of the outside ones.
 * Members are constructed in declaration order, so the services are in the current Context before
 * the engine exists; the constructor body then registers components, clears leftover UI, pointer
 * and tween state, and adds the frame modules. A test calls Start, then mixes Tap with Step, as
 * input takes effect only when frames run.
 */
#include "tests/support/GameWorld.h"

#include "app/Boot.h"
#include "app/ServiceHost.h"
#include "engine/core/Context.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerInput.h"

namespace wc::testing {

ScriptedServices::ScriptedServices()
    : remoteConfig(std::make_shared<sdk::ScriptedRemoteConfigService>()),
      analytics(std::make_shared<sdk::ScriptedAnalyticsService>()),
      attribution(std::make_shared<sdk::ScriptedAttributionService>()),
      ads(std::make_shared<sdk::ScriptedAdService>()) {
  Context::Current().Install<sdk::RemoteConfigService>(remoteConfig);
  Context::Current().Install<sdk::AnalyticsService>(analytics);
  Context::Current().Install<sdk::AttributionService>(attribution);
  Context::Current().Install<sdk::AdService>(ads);
  // Installed by address, unlike the shared pointers above: these are members, so the Context must
  // not use them once this struct is gone.
  Context::Current().Install<notifications::NotificationService>(&notifications);
  Context::Current().Install<links::LinkOpener>(&links);
  Context::Current().Install<haptics::HapticsService>(&haptics);
}

ScriptedServices::~ScriptedServices() {
  app::ServiceHost::WithdrawBorrowedServices();
  app::ServiceHost::WithdrawSharedServices();
}

GameWorld::GameWorld() {
  app::RegisterAllComponents(Context::Current().Get<ComponentRegistry>());
  Context::Current().Get<ui::UiSystem>().Reset();
  ui::PointerInput::Clear();
  Context::Current().Get<ui::UiSystem>().SetScreenSize(540, 960);
  tween::DOTween::KillAll();
  modules.push_back(world.engine().AddModule(ModulePhase::Simulation, physics));
  modules.push_back(world.engine().AddModule(ModulePhase::Tween, tweens));
  modules.push_back(world.engine().AddModule(ModulePhase::Ui, ui));
}

GameWorld::~GameWorld() {
  // Dropped first, so no module is still hooked into the engine while tweens and UI are cleared.
  modules.clear();
  tween::DOTween::KillAll();
  Context::Current().Get<ui::UiSystem>().Reset();
  ui::PointerInput::Clear();
}

bool GameWorld::Start(const std::string& scene) {
  if (!world.Load(scene)) return false;
  // Asked after loading, because the scene's own content decides whether the template is needed.
  if (world.Find("Services")) return true;
  return world.files().Instantiate("Services", nullptr) != nullptr;
}

void GameWorld::Tap(Vector2 screen) {
  ui::PointerInput::Down(0, screen);
  ui::PointerInput::Up(0, screen);
}

bool GameWorld::Active(const std::string& name) const {
  GameObject* o = world.Find(name);
  // An object that does not exist counts as inactive.
  return o && o->activeInHierarchy();
}

}  // namespace wc::testing
