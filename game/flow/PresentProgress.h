#pragma once
// The row of parts on the way to the next present; the last part is the present. The first phase is short
// (firstPartCount levels: the first firstPartCount - 1 parts and the present), every later phase shows all
// parts. Parts before the current one look complete, the current one current, the rest not complete; only
// the current part's animation runs.
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/scene_io/FieldTable.h"
#include "engine/ui/Image.h"
#include "game/flow/PresentPartAnimator.h"

namespace wc {

class PresentProgress : public Behaviour {
 public:
  static constexpr const char* SPEED = "Speed";

  static void Fields(FieldTable<PresentProgress>& t) {
    t.Field("_progressParts", &PresentProgress::_progressParts);
    t.Field("_colorComplete", &PresentProgress::_colorComplete);
    t.Field("_colorCurrent", &PresentProgress::_colorCurrent);
    t.Field("_colorNotComplete", &PresentProgress::_colorNotComplete);
    t.Field("firstPartCount", &PresentProgress::firstPartCount);
  }

  void Start() override;

  // Levels count from 1.
  int GetIndexFromLevel(int level) const;
  bool IsPresentPhase(int level) const;
  void SetCurrentPhaseFromLevelBefore(int level);
  void SetCurrentPhaseComplete();

  std::vector<Ref<ui::Image>> _progressParts;
  Color _colorComplete = Color::white();
  Color _colorCurrent = Color::white();
  Color _colorNotComplete = Color::white();
  int currentIndex = 0;
  int firstPartCount = 3;

 private:
  void SetCurrentPhaseFromLevelBeforeUntil3_(int level);
  void BuildAnimatorList();
  // Whether the parts allow the first-phase lists; logs once per call when not.
  bool CheckParts() const;
  Color ColorFor(int shownIndex) const;
  static void Animate(PresentPartAnimator* animator, bool running);

  std::optional<std::vector<Ref<PresentPartAnimator>>> _progressAnimators;
};

}  // namespace wc
