#include "game/flow/TitlePresentProgress.h"

#include "engine/core/Log.h"
#include "game/foundation/PersistedValues.h"

namespace wc {

void TitlePresentProgress::Start() {
  PresentProgress* bar = _presentProgress.Get();
  if (!bar) {
    Log::Error("TitlePresentProgress on '" + gameObject().name + "' has no PresentProgress");
    return;
  }
  // Levels count from 1; the count reads in range (a damaged save included), so one more still fits.
  bar->SetCurrentPhaseFromLevelBefore(ClearedLevel::Value() + 1);
}

}  // namespace wc
