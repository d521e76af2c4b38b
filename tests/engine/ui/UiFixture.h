/*
 * Gives UI tests a fixture that loads a JSON scene and steps it once, plus a probe whose handlers
 * turn pointer callbacks into strings in one shared list. SetUp registers the component types
 * before a scene can name them, clears the list and the global UiSystem, and then adds the module
 * to the engine. A test calls LoadScene first, sends input, and compares Events().
 */
#pragma once
// A headless world with the UI module, and a component that records the pointer events it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace wc::ui {

// The static lives in an inline function, so the files including this header share one list;
// entries outlast a test until SetUp clears them.
inline std::vector<std::string>& Events() {
  static std::vector<std::string> e;
  return e;
}

class PointerProbe final : public Behaviour,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerClickHandler,
                           public IDragHandler {
 public:
  static void Fields(FieldTable<PointerProbe>&) {}
  void OnPointerDown(PointerEventData& e) override { Log("Down", e); }
  void OnPointerUp(PointerEventData& e) override { Log("Up", e); }
  void OnPointerEnter(PointerEventData& e) override { Log("Enter", e); }
  void OnPointerExit(PointerEventData& e) override { Log("Exit", e); }
  void OnPointerClick(PointerEventData& e) override { Log("Click", e); }
  void OnDrag(PointerEventData& e) override {
    Log("Drag", e);
    lastDelta = e.delta;
  }
  Vector2 lastDelta;

 private:
  void Log(const char* what, const PointerEventData& e) {
    // A press by pointer 0 on an object named Button is stored as Button:Down#0.
    Events().push_back(gameObject().name + ":" + what + "#" + std::to_string(e.pointerId));
  }
};

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(ComponentRegistry::Global());
    ComponentRegistry::Global().Register<PointerProbe>("PointerProbe");
    UiSystem::Global().Reset();
    Events().clear();
    moduleRegistration = world.engine().AddModule(ModulePhase::Ui, module);
  }
  void TearDown() override {
    moduleRegistration.Reset();
    UiSystem::Global().Reset();
  }
  void LoadScene(const std::string& json) {
    world.AddScene("Ui", json);
    // A failed ASSERT returns from LoadScene only; the calling test body carries on.
    ASSERT_TRUE(world.Load("Ui"));
    world.Step();
  }
  // Both lookups are dereferenced unchecked, so the name must belong to a loaded object with a
  // RectTransform.
  RectTransform& Rt(const std::string& name) { return *world.Find(name)->GetComponent<RectTransform>(); }

  testing::TestWorld world;
  UiModule module;
  Registration moduleRegistration;
};

}  // namespace wc::ui
