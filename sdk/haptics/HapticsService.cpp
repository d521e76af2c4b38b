/*
 * Declares the switch, on by default, that the haptics factories read when choosing a service.
 */
#include "sdk/haptics/HapticsService.h"

#include "engine/core/Settings.h"

namespace wc {
void DefineHapticsSettings(Settings& settings) {
  settings.Define("haptics.rumble", true, "Rumble connected game controllers for haptic impacts");
}
}  // namespace wc
