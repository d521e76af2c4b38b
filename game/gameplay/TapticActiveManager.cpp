#include "game/gameplay/TapticActiveManager.h"

#include "engine/core/Context.h"
#include "engine/core/SceneManager.h"
#include "game/foundation/PersistedValues.h"
#include "sdk/haptics/HapticsService.h"

namespace wc {

void TapticActiveManager::Start() { DontDestroyOnLoad(gameObject()); }

void TapticActiveManager::Impact() {
  if (!VibrationActive::Value()) return;
  Context::Current().Get<haptics::HapticsService>().Impact(haptics::ImpactStyle::Light);
}

}  // namespace wc
