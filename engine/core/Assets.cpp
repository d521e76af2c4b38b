#include "engine/core/Assets.h"

#include <cstdlib>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include "engine/core/BuildTree.h"
#endif

namespace wc {
namespace {

#ifndef __EMSCRIPTEN__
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
#endif

std::filesystem::path& RootSlot() {
  static std::filesystem::path root = [] {
    if (const char* env = std::getenv("WC_ASSET_DIR"); env && *env) return std::filesystem::path(env);
#ifdef __EMSCRIPTEN__
    // The page's assets are packed into its file system at /assets.
    return std::filesystem::path("/assets");
#else
    if (auto installed = InstalledRoot(); !installed.empty()) return installed;
    // A binary run from the build tree reads the asset folder the tree was configured with.
    if (const auto& tree = RunningBuildTree(); tree && !tree->assets.empty()) return tree->assets;
    return std::filesystem::path("assets");
#endif
  }();
  return root;
}

}  // namespace

const std::filesystem::path& Assets::Root() { return RootSlot(); }
void Assets::SetRoot(std::filesystem::path root) { RootSlot() = std::move(root); }

}  // namespace wc
