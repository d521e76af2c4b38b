#include "engine/core/Assets.h"

#include <cstdlib>

#ifndef WC_DEFAULT_ASSET_DIR
#define WC_DEFAULT_ASSET_DIR "assets"
#endif

namespace wc {
namespace {
std::filesystem::path& RootSlot() {
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("WC_ASSET_DIR"); env && *env) return std::filesystem::path(env);
    return std::filesystem::path(WC_DEFAULT_ASSET_DIR);
  }();
  return root;
}
}  // namespace

const std::filesystem::path& Assets::Root() { return RootSlot(); }
void Assets::SetRoot(std::filesystem::path root) { RootSlot() = std::move(root); }

}  // namespace wc
