#pragma once
// The animation of one part of the present bar. The model animator drives glTF node hierarchies; a bar part
// is a flat UI image, so this one plays a scale pulse on the part's own transform. It speaks the same
// language as the model animator: named states, Play, CrossFade with a normalized duration, and a "Speed"
// parameter that scales playback (0 freezes the part where it is).
#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class PresentPartAnimator : public Behaviour {
 public:
  static constexpr const char* SPEED = "Speed";

  static void Fields(FieldTable<PresentPartAnimator>& t) {
    t.Field("states", &PresentPartAnimator::states);
    t.Field("defaultState", &PresentPartAnimator::defaultState);
    t.Field("pulseScale", &PresentPartAnimator::pulseScale);
    t.Field("pulsePeriod", &PresentPartAnimator::pulsePeriod);
  }

  void Awake() override;
  void Update() override;

  void Play(const std::string& state);
  // A part has no poses to blend between, so every fade lands at once, at the start of the state.
  void CrossFade(const std::string& state, float normalizedTransitionDuration);
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  const std::string& currentStateName() const { return current_; }
  // Seconds played in the current state, scaled by "Speed".
  float stateTime() const { return time_; }

  // Advances by `seconds` and applies the pose; Update calls it with the frame time.
  void Advance(float seconds);

  // "Pulse" beats between the rest scale and pulseScale times it; any other state rests.
  std::vector<std::string> states{"Pulse"};
  std::string defaultState = "Pulse";
  float pulseScale = 1.15f;
  float pulsePeriod = 0.8f;

 private:
  void ApplyPose();

  std::string current_;
  float time_ = 0;
  std::map<std::string, float> floats_{{SPEED, 1.0f}};
  Vector3 restScale_{1, 1, 1};
};

}  // namespace wc
