#include "engine/core/Assets.h"

#include <cstdlib>
#include <system_error>

#ifndef WC_DEFAULT_ASSET_DIR
#define WC_DEFAULT_ASSET_DIR "assets"
#endif

namespace wc {
namespace {

// An installed game keeps its assets beside its binary: <prefix>/bin/wendlecove and
// <prefix>/share/wendlecove/assets, wherever the prefix (or the unpacked package) lies.
std::filesystem::path InstalledRoot() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  auto root = exe.parent_path().parent_path() / "share" / "wendlecove" / "assets";
  if (!std::filesystem::is_directory(root / "scenes", ec)) return {};
  return root;
}

std::filesystem::path& RootSlot() {
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("WC_ASSET_DIR"); env && *env) return std::filesystem::path(env);
    if (auto installed = InstalledRoot(); !installed.empty()) return installed;
    // A binary run from the build tree reads the source folder it was configured with.
    return std::filesystem::path(WC_DEFAULT_ASSET_DIR);
  }();
  return root;
}

}  // namespace

const std::filesystem::path& Assets::Root() { return RootSlot(); }
void Assets::SetRoot(std::filesystem::path root) { RootSlot() = std::move(root); }

}  // namespace wc
