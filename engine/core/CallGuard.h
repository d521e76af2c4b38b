#pragma once
// How the engine calls game code it holds as a callback (event handlers, stream subscribers, tween callbacks):
// a failure is logged with its own cause and the dispatch goes on with the next callback, so one failing
// handler (a save write on a full disk, say) neither skips the others nor ends the game.
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace wc {

template <class F>
void CallGuarded(std::string_view what, F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " failed");
  }
}

}  // namespace wc
