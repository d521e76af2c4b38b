/*
 * Keeps an on/off state and draws it as a background colour and a knob position, either at once or
 * as a tween. SetValue and SwitchToggle both change Value first and then let UpdateToggle draw
 * from it.
 */
#include "game/settings/ToggleMobileUI.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Moves.h"

namespace wc {

void ToggleMobileUI::Fields(FieldTable<ToggleMobileUI>& t) {
  t.Field("backgroundImage", &ToggleMobileUI::backgroundImage);
  t.Field("handle", &ToggleMobileUI::handle);
  t.Field("Value", &ToggleMobileUI::Value);
}

void ToggleMobileUI::Start() {
  if (handle) {
    // The absolute value lets the scene place the knob on either side: -40 and 40 both give 40.
    handlePosX = std::fabs(handle->anchoredPosition().x);
  } else {
    Log::Error("ToggleMobileUI on \"" + gameObject().name + "\" has no handle");
  }
  if (!backgroundImage) Log::Error("ToggleMobileUI on \"" + gameObject().name + "\" has no backgroundImage");
  isStarted = true;
  UpdateToggle(0);
}

void ToggleMobileUI::SetValue(bool value) {
  Value = value;
  // Before Start handlePosX is still 0, so drawing now would centre the knob.
  if (isStarted) UpdateToggle(0);
}

void ToggleMobileUI::SwitchToggle() {
  Value = !Value;
  UpdateToggle(SWITCH_DURATION);
  OnValueChanged.Invoke(Value);
}

void ToggleMobileUI::UpdateToggle(float duration) {
  const Color color = Value ? ON_BG_COLOR : OFF_BG_COLOR;
  const float knobX = Value ? handlePosX : -handlePosX;

  // A tap during the previous animation lets it land first, so the new one starts from a resting state.
  sequence.Complete();
  sequence = {};

  if (duration <= 0) {
    if (backgroundImage) backgroundImage->color = color;
    if (handle) {
      Vector2 p = handle->anchoredPosition();
      p.x = knobX;
      handle->SetAnchoredPosition(p);
    }
    return;
  }
  sequence = tween::DOTween::Sequence();
  if (backgroundImage) sequence.Append(tween::DOColor(*backgroundImage, color, duration));
  // Joined to the fade, the slide runs beside it in half the time: 0.18 of 0.36 seconds.
  if (handle) sequence.Join(tween::DOAnchorPosX(*handle, knobX, duration * 0.5f, false));
  sequence.SetLink(*this);
}

}  // namespace wc
