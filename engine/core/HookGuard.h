#pragma once
// How the engine runs a component's hook: the files that make up the engine's frame and lifecycle share it.
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace wc::engine_detail {

// A failing hook is logged and the frame goes on, as a player expects of a game that hits a bug.
template <class F>
void Guarded(const Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(c.TypeName() + "." + hook + " on '" + c.gameObject().name + "' failed: " + e.what());
  } catch (...) {
    Log::Error(c.TypeName() + "." + hook + " on '" + c.gameObject().name + "' failed");
  }
}

}  // namespace wc::engine_detail
