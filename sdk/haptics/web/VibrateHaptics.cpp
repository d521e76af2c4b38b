#include "sdk/haptics/web/VibrateHaptics.h"

#include <emscripten/emscripten.h>

#include "engine/core/Settings.h"
#include "sdk/haptics/SdlRumbleHaptics.h"

namespace wc::haptics {
namespace {

// Browsers refuse (and log an error for) vibration before the player has touched the page.
EM_JS(void, wc_vibrate, (int milliseconds), {
  if (typeof navigator.vibrate !== 'function') return;
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  navigator.vibrate(milliseconds);
});

}  // namespace

void VibrateHaptics::Impact(ImpactStyle style) { wc_vibrate(static_cast<int>(RumbleFor(style).durationMs)); }

std::unique_ptr<HapticsService> CreateBrowserHaptics(const Settings& settings) {
  if (!settings.GetBool("haptics.rumble")) return std::make_unique<NoHaptics>();
  return std::make_unique<VibrateHaptics>();
}

}  // namespace wc::haptics
