#include "game/flow/TitlePresentProgress.h"

#include <limits>

#include "engine/core/Log.h"
#include "game/foundation/PersistedValues.h"

namespace wc {

void TitlePresentProgress::Start() {
  PresentProgress* bar = _presentProgress.Get();
  if (!bar) {
    Log::Error("TitlePresentProgress on '" + gameObject().name + "' has no PresentProgress");
    return;
  }
  const int cleared = ClearedLevel::Value();
  // Levels count from 1; a damaged save (negative, or at the int limit) still shows a sensible bar.
  int level = cleared == std::numeric_limits<int>::max() ? cleared : cleared + 1;
  if (level < 1) level = 1;
  bar->SetCurrentPhaseFromLevelBefore(level);
}

}  // namespace wc
