#include "engine/audio/AlsaErrors.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#endif

namespace wc {

#ifdef __EMSCRIPTEN__
void RouteAlsaErrorsToLog() {}
#else
namespace {

// libasound's snd_lib_error_handler_t, declared here so the game needs neither its headers nor a link to it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void OnAlsaError(const char* file, int line, const char* function, int, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  Log::Debug("ALSA: " + std::string(file ? file : "?") + ":" + std::to_string(line) + " (" +
             (function ? function : "?") + ") " + text);
}

}  // namespace

void RouteAlsaErrorsToLog() {
  static const bool routed = [] {
    // The library SDL loads for its ALSA driver is this same one; it stays loaded so the handler holds.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return false;
    auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set && set(&OnAlsaError) == 0;
  }();
  (void)routed;
}
#endif

}  // namespace wc
