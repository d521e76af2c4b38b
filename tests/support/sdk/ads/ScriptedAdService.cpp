/*
 * Turns ad calls into short texts in calls_, so a test can count or compare what the game asked
 * for.
 */
#include "tests/support/sdk/ads/ScriptedAdService.h"

#include <algorithm>

namespace wc::sdk {

int ScriptedAdService::CountOf(const std::string& call) const {
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

void ScriptedAdService::DoInit(std::string_view appKey, const std::vector<AdFormat>& formats, bool withFormats) {
  keys_.emplace_back(appKey);
  std::string names;
  for (AdFormat f : formats) {
    if (!names.empty()) names += ',';
    names += AdFormatName(f);
  }
  // An empty list passed with formats also gives "Init()", the same text as a call without them.
  calls_.push_back(withFormats ? "Init(" + names + ")" : "Init()");
}

void ScriptedAdService::DoLoadBanner(BannerSize size, BannerPosition position) {
  // TOP stands for any position other than Bottom.
  calls_.push_back(std::string("LoadBanner(") + (size == BannerSize::Banner ? "BANNER" : "OTHER") + "," +
                   (position == BannerPosition::Bottom ? "BOTTOM" : "TOP") + ")");
}

}  // namespace wc::sdk
