#pragma once
// The real loading and title scenes, headless: UI layout, pointer routing and tweens run as in the game.
// The services template is cut down to the transition overlay, the one long-lived piece these scenes use.
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiSystem.h"
#include "tests/game/flow/FlowWorld.h"

namespace wc::testing {

class SceneFilesWorld {
 public:
  SceneFilesWorld() {
    RegisterFlowForTests();
    RegisterRenderComponents(ComponentRegistry::Global());
    ui::UiSystem::Global().Reset();
    ui::PointerInput::Clear();
    ui::UiSystem::Global().SetScreenSize(540, 960);
    tween::DOTween::KillAll();
    world.engine().AddModule(&tweens);
    world.engine().AddModule(&uiModule);
    world.AddTemplate("Services", R"({"name": "Services", "children": [{"template": "SceneTransition"}]})");
  }
  ~SceneFilesWorld() {
    world.engine().RemoveModule(&uiModule);
    world.engine().RemoveModule(&tweens);
    tween::DOTween::KillAll();
    ui::UiSystem::Global().Reset();
    ui::PointerInput::Clear();
  }

  // The title scene as a run that starts there: the services first, as the application does.
  bool LoadTitle() {
    if (!world.Load("TitleScene")) return false;
    return world.files().Instantiate("Services", nullptr) != nullptr;
  }
  // A finger tap at a screen point, routed at the start of the next frame.
  void Tap(Vector2 screen) {
    ui::PointerInput::Down(0, screen);
    ui::PointerInput::Up(0, screen);
  }
  bool Active(const std::string& name) {
    GameObject* o = world.Find(name);
    return o && o->activeInHierarchy();
  }
  std::string SceneName() { return SceneManager::GetActiveScene().name(); }

  TestWorld world;
  tween::TweenModule tweens;
  ui::UiModule uiModule;
};

}  // namespace wc::testing
