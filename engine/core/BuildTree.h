#pragma once
// A binary run from its build tree (the game, a test, a benchmark) finds the tree's assets and modules through
// a marker file at the tree's top, written when the tree is configured. Nothing of the build's paths is compiled
// into a binary, so an installed one is the same wherever it was built, and never looks into a build tree.
#include <filesystem>
#include <optional>

namespace wc {

inline constexpr const char* kBuildTreeMarker = "wendlecove-build-tree.txt";

struct BuildTree {
  std::filesystem::path assets;   // the asset folder the tree was configured with
  std::filesystem::path modules;  // where the tree's modules are built (lib/wendlecove)
};

// The marker in the running binary's folder or one above it (at most a few levels up); nothing for a binary
// outside a build tree. Read once.
const std::optional<BuildTree>& RunningBuildTree();
// The marker at or above `binaryDir`; lines "assets=PATH" and "modules=PATH".
std::optional<BuildTree> FindBuildTree(const std::filesystem::path& binaryDir);

}  // namespace wc
