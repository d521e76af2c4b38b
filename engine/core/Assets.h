#pragma once
// The folder the game's assets are read from (scenes/, templates/, models/ ...).
#include <filesystem>
#include <string_view>

namespace wc {

class Assets {
 public:
  // Default: $WC_ASSET_DIR, else <executable>/../share/wendlecove/assets when it is there (an installed game),
  // else, for a binary of a build tree, the folder the tree was configured with (engine/core/BuildTree.h).
  static const std::filesystem::path& Root();
  static void SetRoot(std::filesystem::path root);
  static std::filesystem::path Path(std::string_view relative) { return Root() / relative; }
};

}  // namespace wc
