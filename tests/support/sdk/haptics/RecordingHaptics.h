#pragma once
// Haptics for tests: remembers every impact asked for.
#include <vector>

#include "sdk/haptics/HapticsService.h"

namespace wc::haptics {

class RecordingHaptics final : public HapticsService {
 public:
  void Impact(ImpactStyle style) override { impacts.push_back(style); }
  std::vector<ImpactStyle> impacts;
};

}  // namespace wc::haptics
