#include "sdk/haptics/HapticsService.h"

#include "engine/core/Settings.h"

namespace wc::haptics {
namespace {
NoHaptics gNone;
HapticsService* gCurrent = nullptr;
}  // namespace

}  // namespace wc::haptics

namespace wc {
void DefineHapticsSettings(Settings& settings) {
  settings.Define("haptics.rumble", true, "Rumble connected game controllers for haptic impacts");
}
}  // namespace wc
