/*
 * Finds the functions registered under a method name and offers them each live component in turn
 * until one accepts, logging an error when none does.
 */
#include "engine/ui/UiCalls.h"

#include "engine/core/Log.h"

namespace wc::ui {

bool UiCalls::Invoke(GameObject& target, const std::string& method) const {
  auto it = methods_.find(method);
  if (it != methods_.end()) {
    for (auto& c : target.components()) {
      if (c->IsMarkedForDestroy()) continue;
      for (auto& fn : it->second) {
        if (fn(*c)) return true;
      }
    }
  }
  Log::Error("ui: object \"" + target.name + "\" has no component with a click method \"" + method + "\"");
  return false;
}

}  // namespace wc::ui
