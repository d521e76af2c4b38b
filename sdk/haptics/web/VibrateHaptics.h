#pragma once
// Impacts as a short vibration of the phone (navigator.vibrate), as long as the rumble of the same style;
// browsers and devices without it feel nothing.
#include <memory>

#include "sdk/haptics/HapticsService.h"

namespace wc::haptics {

class VibrateHaptics final : public HapticsService {
 public:
  void Impact(ImpactStyle style) override;
};

// The service the web page sets: vibration when "haptics.rumble" allows, otherwise nothing.
std::unique_ptr<HapticsService> CreateBrowserHaptics(const Settings& settings);

}  // namespace wc::haptics
