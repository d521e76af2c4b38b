/*
 * Plays a scale pulse from an accumulated clock: Update advances the time by the "Speed"
 * parameter, and ApplyPose turns it into a scale.
 */
#include "game/flow/PresentPartAnimator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace wc {

void PresentPartAnimator::Awake() {
  // Must be stored before Play, which applies a pose based on it.
  restScale_ = transform().localScale();
  if (!defaultState.empty()) Play(defaultState);
}

void PresentPartAnimator::Update() { Advance(Time::deltaTime()); }

void PresentPartAnimator::Play(const std::string& state) {
  // An unknown state leaves the current one running, with its time untouched.
  if (std::find(states.begin(), states.end(), state) == states.end()) {
    Log::Warning("PresentPartAnimator on \"" + gameObject().name + "\": no state \"" + state + "\" to play");
    return;
  }
  current_ = state;
  time_ = 0;
  ApplyPose();
}

void PresentPartAnimator::CrossFade(const std::string& state, float /*normalizedTransitionDuration*/) { Play(state); }

void PresentPartAnimator::SetFloat(const std::string& name, float value) { floats_[name] = value; }

float PresentPartAnimator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  // A parameter that was never set reads as 0.
  return it == floats_.end() ? 0.0f : it->second;
}

void PresentPartAnimator::Advance(float seconds) {
  time_ += seconds * GetFloat(SPEED);
  ApplyPose();
}

void PresentPartAnimator::ApplyPose() {
  float k = 1.0f;
  if (current_ == "Pulse" && pulsePeriod > 0) {
    // Half a sine wave per period: at 0.4 of 0.8 seconds the phase is 0.5, the sine 1 and the
    // factor 1.15.
    const float phase = std::fmod(time_, pulsePeriod) / pulsePeriod;
    k = 1.0f + (pulseScale - 1.0f) * std::sin(phase * Mathf::PI);
  }
  // Scales from the stored rest size, not the current one, so repeated frames don't compound.
  transform().SetLocalScale(restScale_ * k);
}

}  // namespace wc
