#include "sdk/haptics/SdlRumbleHaptics.h"

#include <SDL.h>

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/SdlSubsystems.h"

namespace wc::haptics {

Rumble RumbleFor(ImpactStyle style) {
  switch (style) {
    case ImpactStyle::Light: return {0x2000, 0x5000, 30};
    case ImpactStyle::Medium: return {0x5000, 0x8000, 45};
    case ImpactStyle::Heavy: return {0x9000, 0xC000, 60};
  }
  return {0x2000, 0x5000, 30};
}

struct SdlRumbleHaptics::State {
  bool tried = false;
  bool initialised = false;
  std::map<SDL_JoystickID, SDL_GameController*> controllers;

  // Drops unplugged controllers and opens new ones. SDL keeps its device list current while events are
  // pumped (the platform layer does so every frame).
  void Refresh() {
    for (auto it = controllers.begin(); it != controllers.end();) {
      if (!SDL_GameControllerGetAttached(it->second)) {
        SDL_GameControllerClose(it->second);
        it = controllers.erase(it);
      } else {
        ++it;
      }
    }
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      if (id < 0 || controllers.count(id)) continue;
      if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers[id] = c;
    }
  }
};

// Controllers are looked for when first needed: starting SDL's controller support scans the input devices,
// which start-up need not wait for.
SdlRumbleHaptics::SdlRumbleHaptics() : state_(std::make_unique<State>()) {}

bool SdlRumbleHaptics::EnsureStarted() const {
  if (state_->tried) return state_->initialised;
  state_->tried = true;
  if (InitSdlSubsystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning(std::string("Game controllers are unavailable, so there is no rumble: ") + SDL_GetError());
    return false;
  }
  state_->initialised = true;
  state_->Refresh();
  return true;
}

SdlRumbleHaptics::~SdlRumbleHaptics() {
  if (!state_->initialised) return;
  for (auto& [id, c] : state_->controllers) SDL_GameControllerClose(c);
  state_->controllers.clear();
  QuitSdlSubsystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlRumbleHaptics::available() const { return EnsureStarted(); }

int SdlRumbleHaptics::openControllers() const {
  return EnsureStarted() ? static_cast<int>(state_->controllers.size()) : 0;
}

void SdlRumbleHaptics::Impact(ImpactStyle style) {
  if (!EnsureStarted()) return;
  state_->Refresh();
  Rumble r = RumbleFor(style);
  // A controller without rumble answers -1; that is the "otherwise nothing" case, not an error.
  for (auto& [id, c] : state_->controllers) SDL_GameControllerRumble(c, r.lowFrequency, r.highFrequency, r.durationMs);
}

std::unique_ptr<HapticsService> CreateHaptics(const Settings& settings, bool headless) {
  if (headless || !settings.GetBool("haptics.rumble")) return std::make_unique<NoHaptics>();
  return std::make_unique<SdlRumbleHaptics>();
}

}  // namespace wc::haptics
