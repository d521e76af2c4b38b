// What the page's own scripts may ask the running game (Module.wcPrefs() in pre.js): the saved progress, which
// a test reads after a reload to see that it persisted.
#include <emscripten/emscripten.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "game/foundation/PersistedValues.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* wc_page_prefs() {
  static std::string text;
  nlohmann::json prefs = nlohmann::json::object();
  try {
    prefs[wc::ClearedLevel::key] = wc::ClearedLevel::Value();
    prefs[wc::TotalCoin::KEY] = wc::TotalCoin::Value();
    prefs[wc::PresentCoinTotal::KEY] = wc::PresentCoinTotal::Value();
  } catch (const std::exception& e) {
    prefs["error"] = e.what();
  }
  text = prefs.dump();
  return text.c_str();
}
