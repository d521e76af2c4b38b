#pragma once
// Short haptic impacts. The game reaches the current service through Context::Current().Get<HapticsService>(); with none set,
// impacts do nothing.
#include "engine/core/Context.h"

namespace wc {
class Settings;
}

namespace wc::haptics {

enum class ImpactStyle { Light, Medium, Heavy };

class HapticsService {
 public:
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
