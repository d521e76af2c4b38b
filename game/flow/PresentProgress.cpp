/*
 * Turns a 1-based level into a position on the present bar, then colours, shows and animates the
 * parts to match. SetCurrentPhaseFromLevelBefore stores the position in currentIndex and picks the
 * short or the full layout; SetCurrentPhaseComplete later works from that stored value. Both build
 * the animator list if it is not there yet, so they may run before Start.
 */
#include "game/flow/PresentProgress.h"

#include <cstdint>
#include <string>

#include "engine/core/Log.h"

namespace wc {

namespace {
// Truncating remainder on 64-bit values, so extreme levels cannot overflow; 0 for an empty divisor.
int Remainder(std::int64_t value, int divisor) {
  if (divisor <= 0) return 0;
  return static_cast<int>(value % divisor);
}
}  // namespace

void PresentProgress::Start() {
  // Another behaviour's Start may already have set the phase and built the list; building it again
  // would put every speed back to 0 and stop the current part.
  if (!_progressAnimators) BuildAnimatorList();
}

// With firstPartCount 3 and five parts, levels 1 to 3 give 0 to 2, levels 4 to 8 give 0 to 4, and
// level 9 starts again at 0. Level 0 gives -1, because the remainder keeps its sign.
int PresentProgress::GetIndexFromLevel(int level) const {
  if (firstPartCount >= level) return Remainder(static_cast<std::int64_t>(level) - 1, firstPartCount);
  return Remainder(static_cast<std::int64_t>(level) - firstPartCount - 1, static_cast<int>(_progressParts.size()));
}

bool PresentProgress::IsPresentPhase(int level) const {
  const int phaseSize = firstPartCount >= level ? firstPartCount : static_cast<int>(_progressParts.size());
  return GetIndexFromLevel(level) == phaseSize - 1;
}

void PresentProgress::BuildAnimatorList() {
  std::vector<Ref<PresentPartAnimator>> animators;
  animators.reserve(_progressParts.size());
  for (std::size_t i = 0; i < _progressParts.size(); ++i) {
    ui::Image* part = _progressParts[i].Get();
    PresentPartAnimator* animator = part ? part->gameObject().GetComponent<PresentPartAnimator>() : nullptr;
    if (!animator) {
      Log::Error("PresentProgress on '" + gameObject().name + "': part " + std::to_string(i) + " has no animator");
    }
    // A null is kept for a part without an animator, so that entry i here still belongs to
    // _progressParts[i].
    animators.emplace_back(animator);
  }
  for (auto& a : animators) {
    if (PresentPartAnimator* animator = a.Get()) animator->SetFloat(SPEED, 0);
  }
  _progressAnimators = std::move(animators);
}

bool PresentProgress::CheckParts() const {
  if (firstPartCount < 1 || static_cast<int>(_progressParts.size()) < firstPartCount) {
    Log::Error("PresentProgress on '" + gameObject().name + "' needs at least firstPartCount (" +
               std::to_string(firstPartCount) + ") parts and has " + std::to_string(_progressParts.size()));
    return false;
  }
  return true;
}

Color PresentProgress::ColorFor(int shownIndex) const {
  if (shownIndex < currentIndex) return _colorComplete;
  if (shownIndex > currentIndex) return _colorNotComplete;
  return _colorCurrent;
}

void PresentProgress::Animate(PresentPartAnimator* animator, bool running) {
  if (!animator) return;
  animator->SetFloat(SPEED, running ? 1.0f : 0.0f);
  animator->CrossFade(animator->currentStateName(), 0.0f);
}

void PresentProgress::SetCurrentPhaseFromLevelBefore(int level) {
  currentIndex = GetIndexFromLevel(level);
  if (!_progressAnimators) BuildAnimatorList();
  // Past this check there is at least one part, which the first-phase layout relies on. When it
  // fails, currentIndex has already changed but the display has not.
  if (!CheckParts()) return;
  if (firstPartCount >= level) {
    SetCurrentPhaseFromLevelBeforeUntil3_(level);
    return;
  }
  for (std::size_t i = 0; i < _progressParts.size(); ++i) {
    const int index = static_cast<int>(i);
    if (ui::Image* part = _progressParts[i].Get()) {
      part->gameObject().SetActive(true);
      part->color = ColorFor(index);
    }
    Animate((*_progressAnimators)[i].Get(), index == currentIndex);
  }
}

void PresentProgress::SetCurrentPhaseFromLevelBeforeUntil3_(int /*level*/) {
  const std::size_t n = _progressParts.size();
  std::vector<std::size_t> shown;
  for (int i = 0; i + 1 < firstPartCount; ++i) shown.push_back(static_cast<std::size_t>(i));
  // CheckParts has ruled out an empty list, so n - 1 cannot wrap. With firstPartCount 3 and five
  // parts, shown is {0, 1, 4}.
  shown.push_back(n - 1);

  for (auto& p : _progressParts) {
    if (ui::Image* part = p.Get()) part->gameObject().SetActive(false);
  }
  const std::string indexLine = "currentIndex: " + std::to_string(currentIndex);
  Log::Debug(indexLine);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int index = static_cast<int>(i);
    ui::Image* part = _progressParts[shown[i]].Get();
    if (part) part->gameObject().SetActive(true);
    Log::Debug(indexLine);
    // The colour goes by the position in shown, not the part number: at level 3 currentIndex is 2,
    // which matches part 4 in the example above.
    if (part) part->color = ColorFor(index);
    Animate((*_progressAnimators)[shown[i]].Get(), index == currentIndex);
  }
}

void PresentProgress::SetCurrentPhaseComplete() {
  if (!_progressAnimators) BuildAnimatorList();
  if (currentIndex < 0 || currentIndex >= static_cast<int>(_progressParts.size())) {
    Log::Error("PresentProgress on '" + gameObject().name + "': no part at index " + std::to_string(currentIndex));
    return;
  }
  if (ui::Image* part = _progressParts[static_cast<std::size_t>(currentIndex)].Get()) part->color = _colorComplete;
  for (std::size_t i = 0; i < _progressAnimators->size(); ++i) {
    Animate((*_progressAnimators)[i].Get(), static_cast<int>(i) == currentIndex);
  }
}

}  // namespace wc
