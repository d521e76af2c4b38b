#pragma once
// Impacts as a short rumble of every connected game controller that can rumble (SDL's game controller
// API); with none connected an impact does nothing. Made on any thread; used on the main thread, like the
// rest of SDL.
#include <memory>

#include "sdk/haptics/HapticsService.h"

namespace wc::haptics {

struct Rumble {
  unsigned short lowFrequency;   // 0..65535
  unsigned short highFrequency;  // 0..65535
  unsigned durationMs;
};
// The rumble each style gives: short ticks, strongest for Heavy.
Rumble RumbleFor(ImpactStyle style);

class SdlRumbleHaptics final : public HapticsService {
 public:
  SdlRumbleHaptics();
  ~SdlRumbleHaptics() override;
  SdlRumbleHaptics(const SdlRumbleHaptics&) = delete;
  SdlRumbleHaptics& operator=(const SdlRumbleHaptics&) = delete;

  // False when SDL's game controller support could not start; impacts then do nothing.
  bool available() const;
  void Impact(ImpactStyle style) override;
  // Controllers open now (those plugged in are picked up at the next impact).
  int openControllers() const;

 private:
  // Starts SDL's controller support on first use; false when it cannot start.
  bool EnsureStarted() const;

  struct State;
  std::unique_ptr<State> state_;
};

// The service the app sets: rumble when the setting allows and not headless, otherwise nothing.
std::unique_ptr<HapticsService> CreateHaptics(const Settings& settings, bool headless);

}  // namespace wc::haptics
