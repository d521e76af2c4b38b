#pragma once
// A headless world holding the settings panel template: UI routing and tweens running, a recording link
// opener, and taps delivered through the pointer like a player's.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "engine/video/VideoComponents.h"
#include "game/flow/FlowComponents.h"
#include "game/settings/SettingsComponents.h"
#include "tests/support/sdk/links/RecordingLinkOpener.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {

// The title scene's share of the panel: a coin balance and the panel template.
inline const char* kPanelScene = R"({"objects": [
  {"name": "TotalCoinObserver", "components": [{"type": "TotalCoinObserver"}]},
  {"template": "SettingsPanel"}
]})";

inline void RegisterSettingsForTests() {
  auto& registry = Context::Current().Get<ComponentRegistry>();
  ui::RegisterUiComponents(registry);
  RegisterVideoComponents(registry);
  RegisterFlowComponents(registry);
  RegisterSettingsComponents(registry);
}

class SettingsWorld {
 public:
  explicit SettingsWorld(prefs::PrefsStore* store = nullptr) {
    RegisterSettingsForTests();
    if (store) Context::Current().Install<prefs::PrefsStore>(store);
    Context::Current().Get<ui::UiSystem>().Reset();
    Context::Current().Get<ui::UiSystem>().SetScreenSize(540, 960);
    ui::PointerInput::Clear();
    modules.push_back(world.engine().AddModule(ModulePhase::Tween, tweens));
    modules.push_back(world.engine().AddModule(ModulePhase::Ui, uiModule));
    Context::Current().Install<links::LinkOpener>(&links);
    world.AddScene("Panel", kPanelScene);
  }
  ~SettingsWorld() {
    Context::Current().Remove<links::LinkOpener>();
    tween::DOTween::KillAll();
    modules.clear();
    Context::Current().Get<ui::UiSystem>().Reset();
  }

  bool Load(const std::string& scene = "Panel") {
    if (!world.Load(scene)) return false;
    world.Step();
    return true;
  }

  GameObject& Object(const std::string& name) {
    GameObject* o = world.Find(name);
    if (!o) ADD_FAILURE() << "no object named " << name;
    return *o;
  }
  template <class T>
  T& Get(const std::string& name) {
    T* c = Object(name).GetComponent<T>();
    if (!c) ADD_FAILURE() << name << " has no such component";
    return *c;
  }

  // A press and release at the centre of the element, routed in the next frame.
  void Tap(const std::string& name) {
    auto* rect = Object(name).GetComponent<ui::RectTransform>();
    ASSERT_NE(rect, nullptr) << name;
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    ui::PointerInput::Down(0, centre);
    ui::PointerInput::Up(0, centre);
    world.Step();
  }

  TestWorld world;
  tween::TweenModule tweens;
  ui::UiModule uiModule;
  std::vector<Registration> modules;
  links::RecordingLinkOpener links;
};

}  // namespace wc::testing
