/*
 * Decides whether an attribution API key has the right shape and declares the settings that tune
 * the uploads, each number with its default and allowed range.
 */
#include "sdk/attribution/AttributionService.h"

#include "engine/core/Settings.h"

namespace wc::sdk {
bool IsWellFormedAttributionKey(std::string_view apiKey) {
  // Length is checked first, so an empty key already fails here.
  if (apiKey.size() != 32) return false;
  for (char c : apiKey) {
    // Plain range tests keep the answer independent of the locale; a lower-case letter fails.
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

void DefineAttributionSettings(Settings& settings) {
  settings.Define("attribution.endpoint", std::string(),
                  "Address (http or https) that receives each attribution connect; empty only records them");
  settings.Define("attribution.timeout_seconds", 10.0, "Longest wait for one attribution upload",
                  Settings::Range{0.1, 600});
  settings.Define("attribution.retry_initial_seconds", 1.0, "Wait before the first retry of a failed upload",
                  Settings::Range{0.01, 3600});
  settings.Define("attribution.retry_max_seconds", 300.0, "Longest wait between retries of a failed upload",
                  Settings::Range{0.01, 86400});
}

}  // namespace wc::sdk
