/*
 * Computes the overlay's motion anew each frame from elapsed time and from the time
 * SceneTransition has left before it hides. Update chooses the tide's offset and hands it to
 * Place, then Animate moves fish, bubbles and title. OnEnable restarts the motion each time the
 * overlay appears, measuring from home positions recorded the first time.
 */
#include "game/flow/TransitionCurtain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/flow/SceneTransition.h"

namespace wc {
namespace {

float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
float EaseIn(float t) { return t * t; }

}  // namespace

void TransitionCurtain::Fields(FieldTable<TransitionCurtain>& t) {
  t.Field("_transition", &TransitionCurtain::_transition);
  t.Field("_tide", &TransitionCurtain::_tide);
  t.Field("_swimmers", &TransitionCurtain::_swimmers);
  t.Field("_bubbles", &TransitionCurtain::_bubbles);
  t.Field("_title", &TransitionCurtain::_title);
  t.Field("closeSeconds", &TransitionCurtain::closeSeconds);
  t.Field("openSeconds", &TransitionCurtain::openSeconds);
  t.Field("overshoot", &TransitionCurtain::overshoot);
  t.Field("swimSeconds", &TransitionCurtain::swimSeconds);
  t.Field("bobHeight", &TransitionCurtain::bobHeight);
  t.Field("bobSeconds", &TransitionCurtain::bobSeconds);
  t.Field("riseSeconds", &TransitionCurtain::riseSeconds);
}

void TransitionCurtain::OnEnable() {
  // Taken once only: Animate overwrites these same positions, so reading them again would build
  // the last sway or bob into the home. Null entries get a zero home to keep the indices aligned.
  if (!_homesTaken) {
    for (const Ref<ui::RectTransform>& s : _swimmers) _swimmerHome.push_back(s ? s->anchoredPosition() : Vector2{});
    for (const Ref<ui::RectTransform>& b : _bubbles) _bubbleHome.push_back(b ? b->anchorMin() : Vector2{});
    if (ui::RectTransform* title = _title.Get()) _titleHome = title->anchoredPosition();
    _homesTaken = true;
  }
  _closing = 0;
  _age = 0;
  // Places the tide below the screen at once, so the first frame does not show it where the last
  // run left it.
  Place(-(1.0f + overshoot));
  Animate();
}

void TransitionCurtain::Update() {
  const float dt = Time::deltaTime();
  _age += dt;
  // A duration of zero or less counts as already closed, which also avoids dividing by zero.
  _closing = closeSeconds > 0 ? std::min(1.0f, _closing + dt / closeSeconds) : 1.0f;
  const SceneTransition* transition = _transition.Get();
  const float toHide = transition ? transition->SecondsToHide() : 0.0f;
  // The uncovering is timed backwards from the hide, so a later Play() that moves the hide moves it too.
  const float opening = openSeconds > 0 ? std::clamp(1.0f - toHide / openSeconds, 0.0f, 1.0f) : 0.0f;
  const float reach = 1.0f + overshoot;
  if (opening > 0) {
    Place(reach * EaseIn(opening));
  } else if (_offset > 0) {
    // Played again while it was uncovering: the tide rolls back down rather than jumping.
    Place(std::max(0.0f, _offset - (closeSeconds > 0 ? reach * dt / closeSeconds : reach)));
  } else {
    Place(-reach * (1.0f - EaseOut(_closing)));
  }
  Animate();
}

void TransitionCurtain::Place(float offset) {
  _offset = offset;
  ui::RectTransform* tide = _tide.Get();
  if (!tide) return;
  // Both anchors move together, so the tide stays exactly one canvas high.
  tide->SetAnchorMin({0, offset});
  tide->SetAnchorMax({1, offset + 1});
}

void TransitionCurtain::Animate() {
  const float pi = 3.14159265f;
  for (std::size_t i = 0; i < _swimmers.size(); ++i) {
    ui::RectTransform* fish = _swimmers[i].Get();
    if (!fish) continue;
    // Each fish crosses at its own pace and starting point; odd ones swim right (their picture faces left).
    const float pace = swimSeconds * (1.0f + 0.23f * static_cast<float>(i));
    // The fraction runs from 0 to 1 and starts over; the lower limit of 0.1 keeps a zero
    // swimSeconds from dividing by zero.
    const float phase = std::fmod(_age / std::max(pace, 0.1f) + 0.37f * static_cast<float>(i), 1.0f);
    const bool right = i % 2 == 1;
    // Runs between -0.2 and 1.2, so the jump back to the start happens beyond the screen edges.
    // Fish 1 starts at phase 0.37, which is x = 0.318.
    const float x = -0.2f + 1.4f * (right ? phase : 1.0f - phase);
    fish->SetAnchorMin({x, fish->anchorMin().y});
    fish->SetAnchorMax({x, fish->anchorMax().y});
    const float wiggle = std::sin((_age * 2.0f + static_cast<float>(i)) * pi) * 10.0f;
    fish->SetAnchoredPosition({_swimmerHome[i].x, _swimmerHome[i].y + wiggle});
    const float flip = right ? -1.0f : 1.0f;
    fish->transform().SetLocalScale({flip, 1, 1});
  }
  for (std::size_t i = 0; i < _bubbles.size(); ++i) {
    ui::RectTransform* bubble = _bubbles[i].Get();
    if (!bubble) continue;
    // Three paces repeat over the bubbles: 1, 1.31 and 1.62 times riseSeconds.
    const float pace = riseSeconds * (1.0f + 0.31f * static_cast<float>(i % 3));
    const float phase = std::fmod(_age / std::max(pace, 0.1f) + 0.29f * static_cast<float>(i), 1.0f);
    const float sway = 0.015f * std::sin((_age * 1.7f + static_cast<float>(i) * 1.3f) * pi);
    const Vector2 at{_bubbleHome[i].x + sway, -0.1f + 1.2f * phase};
    bubble->SetAnchorMin(at);
    bubble->SetAnchorMax(at);
  }
  if (ui::RectTransform* title = _title.Get()) {
    const float bob = bobSeconds > 0 ? std::sin(_age / bobSeconds * 2.0f * pi) * bobHeight : 0.0f;
    title->SetAnchoredPosition({_titleHome.x, _titleHome.y + bob});
  }
}

}  // namespace wc
