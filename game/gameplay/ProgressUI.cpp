/*
 * Shows progress as a filled bar, a row of segments, or both, whichever the scene supplies.
 * SetProgress stores the new state and starts two clocks, one for the newest segment's pop and one
 * for the full row's flash and shake. Update advances the running clocks, and Paint derives
 * colours, scales and the row's position from them. A negative clock means that its effect is not
 * running.
 */
#include "game/gameplay/ProgressUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace wc {
namespace {

constexpr float kPopSeconds = 0.25f;
constexpr float kPopScale = 1.45f;
constexpr float kFlashSeconds = 0.16f;  // one half-cycle of the full row's flash
constexpr float kShakeSeconds = 0.5f;
constexpr float kShakeUnits = 14.0f;

}  // namespace

void ProgressUI::Fields(FieldTable<ProgressUI>& t) {
  t.Field("_bar", &ProgressUI::_bar);
  t.Field("_segments", &ProgressUI::_segments);
  t.Field("litColor", &ProgressUI::litColor);
  t.Field("unlitColor", &ProgressUI::unlitColor);
  t.Field("fullColor", &ProgressUI::fullColor);
  t.Field("_fullCue", &ProgressUI::_fullCue);
}

void ProgressUI::Awake() {
  if (ui::Image* bar = _bar.Get()) bar->type = ui::ImageType::Filled;
  Paint();
}

void ProgressUI::SetProgress(float rate) {
  _rate = rate;
  if (ui::Image* bar = _bar.Get()) bar->SetFillAmount(rate);
  const int count = static_cast<int>(_segments.size());
  // Rounds to the nearest segment: with 6 segments, a rate of 0.4 gives 2.4 and lights 2. The
  // clamp keeps rates outside 0 to 1 within the row.
  const int lit = std::clamp(static_cast<int>(std::lround(rate * static_cast<float>(count))), 0, count);
  if (lit > _lit) _popAge = 0;
  // True only on the step that completes the row, so repeating a full rate does not restart the
  // flash.
  const bool filled = count > 0 && lit == count && _lit < count;
  _lit = lit;
  if (filled) {
    _fullAge = 0;
    if (GameObject* cue = _fullCue.Get()) cue->SetActive(true);
  }
  Paint();
}

void ProgressUI::Update() {
  if (_popAge < 0 && _fullAge < 0) return;
  const float dt = Time::deltaTime();
  if (_popAge >= 0) _popAge = _popAge + dt > kPopSeconds ? -1.0f : _popAge + dt;
  if (_fullAge >= 0) _fullAge += dt;
  Paint();
}

void ProgressUI::Paint() {
  const bool full = _fullAge >= 0;
  // The full row blinks between its own colour and the lit one, a reading of "no strikes left".
  const bool flashOn = full && static_cast<int>(_fullAge / kFlashSeconds) % 2 == 0;
  for (std::size_t i = 0; i < _segments.size(); ++i) {
    ui::Image* segment = _segments[i].Get();
    if (!segment) continue;
    const bool lit = static_cast<int>(i) < _lit;
    segment->color = !lit ? unlitColor : (full ? (flashOn ? fullColor : litColor) : litColor);
    float scale = 1.0f;
    if (lit && static_cast<int>(i) == _lit - 1 && _popAge >= 0) {
      const float t = _popAge / kPopSeconds;
      // Eases out from 1.45 to 1; halfway through the pop the scale is 1 + 0.45 * 0.25, about
      // 1.11.
      scale = 1.0f + (kPopScale - 1.0f) * (1.0f - t) * (1.0f - t);
    }
    segment->transform().SetLocalScale({scale, scale, 1});
  }
  // The row itself is only moved while it shakes, and put back where it was once.
  ui::RectTransform* row = gameObject().GetComponent<ui::RectTransform>();
  if (!row || !full || _shakeDone) return;
  // The resting position is read before the first offset is applied; reading it later would take a
  // shaken position as home.
  if (!_homeTaken) {
    _home = row->anchoredPosition();
    _homeTaken = true;
  }
  if (_fullAge >= kShakeSeconds) {
    row->SetAnchoredPosition(_home);
    _shakeDone = true;
    return;
  }
  // The swing shrinks linearly, from at most 14 units at the start to 7 after 0.25 s.
  const float fade = 1.0f - _fullAge / kShakeSeconds;
  row->SetAnchoredPosition({_home.x + std::sin(_fullAge * 55.0f) * kShakeUnits * fade, _home.y});
}

}  // namespace wc
