#pragma once
// A button: raises onClick when a press is released over it, and tints its target graphic with the
// normal, hover, pressed and disabled looks. Scene-configured click targets run after the code's
// listeners.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiCalls.h"

namespace wc::ui {

class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerClickHandler {
 public:
  static void Fields(FieldTable<Button>& t);

  enum class State { Normal, Highlighted, Pressed, Disabled };

  Event<> onClick;
  std::vector<PersistentCall> onClickCalls;

  // The graphic that shows the looks; the button's own graphic when empty.
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; ApplyLook(); }
  State state() const;

  // What a tap does, for code that wants to press the button itself.
  void Press();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnEnable() override { ApplyLook(); }
  void OnDisable() override;

 private:
  Graphic* Target() const;
  void ApplyLook();
  bool interactable_ = true;
  bool down_ = false;
  bool inside_ = false;
};

}  // namespace wc::ui
