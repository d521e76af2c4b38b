#pragma once
// SDL starts and stops its subsystems through shared reference counts that it does not guard; the sound device
// opens on a thread of its own, so every subsystem start and stop in the game goes through this one lock.
#include <SDL.h>

#include <mutex>

namespace wc {

inline std::mutex& SdlSubsystemMutex() {
  static std::mutex mutex;
  return mutex;
}

inline int InitSdlSubsystem(Uint32 flags) {
  std::lock_guard lock(SdlSubsystemMutex());
  return SDL_InitSubSystem(flags);
}

inline void QuitSdlSubsystem(Uint32 flags) {
  std::lock_guard lock(SdlSubsystemMutex());
  SDL_QuitSubSystem(flags);
}

}  // namespace wc
