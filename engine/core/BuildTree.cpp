/*
 * Finds the build tree of a binary by climbing from its folder until a marker file opens, then
 * reading the paths in it. RunningBuildTree does this once for the running executable and keeps
 * the answer, even an empty one.
 */
#include "engine/core/BuildTree.h"

#include <fstream>
#include <string>
#include <system_error>

namespace wc {

std::optional<BuildTree> FindBuildTree(const std::filesystem::path& binaryDir) {
  // Test binaries sit a few folders deep (build/ci/tests/engine/core); a tree is never deeper than this.
  constexpr int kMaxLevels = 6;
  std::filesystem::path dir = binaryDir;
  // Level 0 is binaryDir itself, so up to seven folders are tried; from
  // build/ci/tests/engine/core, build/ci is level 3.
  for (int level = 0; level <= kMaxLevels && !dir.empty(); ++level) {
    std::ifstream in(dir / kBuildTreeMarker);
    if (in) {
      BuildTree tree;
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("assets=", 0) == 0) tree.assets = line.substr(7);
        if (line.rfind("modules=", 0) == 0) tree.modules = line.substr(8);
      }
      if (tree.assets.empty() && tree.modules.empty()) return std::nullopt;
      return tree;
    }
    // A root folder is its own parent, so climbing further would repeat it.
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

const std::optional<BuildTree>& RunningBuildTree() {
  static const std::optional<BuildTree> tree = []() -> std::optional<BuildTree> {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return FindBuildTree(exe.parent_path());
  }();
  return tree;
}

}  // namespace wc
