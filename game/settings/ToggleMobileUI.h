#pragma once
// An animated on/off switch: a background that fades between light grey and green and a knob that slides
// between -handlePosX and +handlePosX. The switch's own button calls SwitchToggle when the player taps it.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace wc {

class ToggleMobileUI : public Behaviour {
 public:
  static constexpr Color OFF_BG_COLOR{0.92f, 0.92f, 0.92f, 1.0f};
  static constexpr Color ON_BG_COLOR{0.2f, 0.84f, 0.3f, 1.0f};
  static constexpr float SWITCH_DURATION = 0.36f;

  static void Fields(FieldTable<ToggleMobileUI>& t);

  Ref<ui::Image> backgroundImage;
  Ref<ui::RectTransform> handle;
  bool Value = false;
  // The knob's travel from the centre, taken from where the scene placed it when the switch starts.
  float handlePosX = 0;
  tween::Sequence sequence;
  bool isStarted = false;

  // Raised after a tap with the new state; never for SetValue.
  Event<bool> OnValueChanged;

  void Start() override;

  // Sets the state from code: no animation, no OnValueChanged. Before the switch has started it is only
  // recorded; Start shows it.
  void SetValue(bool value);
  void SwitchToggle();
  // Shows the current state over `duration` seconds; 0 shows it at once.
  void UpdateToggle(float duration);
};

}  // namespace wc
