/*
 * Turns pointer events into a button's tint and its click calls. The pointer handlers set two
 * flags, state() derives the look from those and from interactable_, and ApplyLook writes the
 * matching colour to the target graphic. A click is a separate event that goes to Press without
 * consulting the flags.
 */
#include "engine/ui/Button.h"

namespace wc::ui {

void Button::Fields(FieldTable<Button>& t) {
  // Stores the flag without touching the tint; OnEnable applies the look.
  t.Setter<bool>("interactable", [](Button& b, bool v) { b.interactable_ = v; });
  t.Field("targetGraphic", &Button::targetGraphic);
  t.Field("normalColor", &Button::normalColor);
  t.Field("highlightedColor", &Button::highlightedColor);
  t.Field("pressedColor", &Button::pressedColor);
  t.Field("disabledColor", &Button::disabledColor);
  t.Field("onClick", &Button::onClickCalls);
}

Graphic* Button::Target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return gameObject().GetComponent<Graphic>();
}

Button::State Button::state() const {
  if (!interactable_) return State::Disabled;
  // Dragging off while held shows Normal, and dragging back shows Pressed again, because down_
  // stays set until the pointer goes up.
  if (down_ && inside_) return State::Pressed;
  if (inside_) return State::Highlighted;
  return State::Normal;
}

void Button::ApplyLook() {
  Graphic* g = Target();
  if (!g) return;
  switch (state()) {
    case State::Normal: g->tint = normalColor; break;
    case State::Highlighted: g->tint = highlightedColor; break;
    case State::Pressed: g->tint = pressedColor; break;
    case State::Disabled: g->tint = disabledColor; break;
  }
}

void Button::Press() {
  if (!isActiveAndEnabled() || !interactable_) return;
  onClick.Invoke();
  // Copy: a handler may destroy this button.
  auto calls = onClickCalls;
  for (auto& call : calls) {
    if (GameObject* target = call.target.Get()) Context::Current().Get<UiCalls>().Invoke(*target, call.method);
  }
}

void Button::OnPointerDown(PointerEventData&) {
  down_ = true;
  ApplyLook();
}
void Button::OnPointerUp(PointerEventData&) {
  down_ = false;
  ApplyLook();
}
void Button::OnPointerEnter(PointerEventData&) {
  inside_ = true;
  ApplyLook();
}
void Button::OnPointerExit(PointerEventData&) {
  inside_ = false;
  ApplyLook();
}
void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnDisable() {
  // Cleared so that the button does not look pressed or hovered when it is enabled again.
  down_ = inside_ = false;
  if (Graphic* g = Target()) g->tint = Color::white();
}

}  // namespace wc::ui
