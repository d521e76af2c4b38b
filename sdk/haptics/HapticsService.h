#pragma once
// Short haptic impacts. The game reaches the service in use through
// Context::Current().Get<haptics::HapticsService>(); with none installed, impacts do nothing.
#include "engine/core/Context.h"

namespace wc {
class Settings;
}

namespace wc::haptics {

enum class ImpactStyle { Light, Medium, Heavy };

class NoHaptics;

class HapticsService {
 public:
  using CreatedOnFirstUse = NoHaptics;  // the stand-in while no service is installed
  virtual ~HapticsService() = default;
  virtual void Impact(ImpactStyle style) = 0;
};

// Feels nothing: machines without a rumbling controller, headless runs.
class NoHaptics final : public HapticsService {
 public:
  void Impact(ImpactStyle) override {}
};

}  // namespace wc::haptics

namespace wc {
// "haptics.rumble" (bool): rumble game controllers for impacts.
void DefineHapticsSettings(Settings& settings);
}  // namespace wc
