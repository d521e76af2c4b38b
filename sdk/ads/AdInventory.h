#pragma once
// The house network's inventory: the maker's other games it promotes, each with a name, a store address
// and a picture and/or a promotional clip, plus the placement record paid by its rewarded video.
//
//   { "games": [ { "id": "kite_harbor", "name": "Kite Harbor", "tagline": "...",
//                  "store": "https://...", "picture": "ads/kite_harbor.png",
//                  "icon": "ads/kite_harbor_icon.png", "video": "videos/kite_harbor.webm" } ],
//     "rewardedPlacement": { "placementName": "DefaultRewardedVideo", "rewardName": "Coins", "rewardAmount": 100 } }
//
// Reading never fails toward the caller: an unreadable file or a malformed document gives an empty
// inventory and a reason; a malformed entry is dropped with a reason of its own.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/ads/AdService.h"

namespace wc::sdk {

struct PromotedGame {
  std::string id;
  std::string name;
  std::string tagline;
  std::string store;    // http(s) address of the store page
  std::string picture;  // asset path of the full-screen picture, may be empty
  std::string icon;     // asset path of the small square icon, may be empty
  std::string video;    // asset path of the promotional clip, may be empty
};

struct AdInventory {
  static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
  static constexpr std::size_t kMaxGames = 64;
  static constexpr std::size_t kMaxTextLength = 200;

  std::vector<PromotedGame> games;
  AdPlacement rewardedPlacement{"DefaultRewardedVideo", "Coins", 100};
  // What was wrong with the file or its entries, for the log; empty when all was well.
  std::vector<std::string> problems;

  static AdInventory Parse(std::string_view json);
  static AdInventory Load(const std::filesystem::path& file);

  std::vector<const PromotedGame*> WithVideo() const;
};

// An asset path that stays inside the asset folder: relative, no "..", no empty parts, plain characters.
bool IsSafeAssetPath(std::string_view path);

}  // namespace wc::sdk
