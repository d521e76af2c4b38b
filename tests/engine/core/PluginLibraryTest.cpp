/*
 * Checks how optional modules are loaded by name and how a binary recognises the build tree it
 * sits in. Loading is expected to give one shared library object per module, a null pointer with a
 * readable error on failure, and the same answer when asked again. The tree lookup works on real
 * folders made under the temporary directory, while the loading tests need the wc_http_curl module
 * to be present.
 */
#include "engine/core/PluginLibrary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "engine/core/BuildTree.h"

namespace wc {
namespace {

TEST(PluginLibrary, AMissingModuleSaysWhereItLookedAndIsNotRetried) {
  std::string error;
  EXPECT_EQ(PluginLibrary::Load("wc_no_such_module", error), nullptr);
  EXPECT_NE(error.find("libwc_no_such_module.so cannot be loaded"), std::string::npos) << error;
  std::string again;
  EXPECT_EQ(PluginLibrary::Load("wc_no_such_module", again), nullptr);
  // The second failure has to carry the full message too, not an empty or shortened one.
  EXPECT_EQ(again, error);
}

// A binary a few folders below its tree's top finds the marker; one outside any tree (an installed game in
// /usr/bin) finds none and keeps to its installed layout.
TEST(BuildTree, TheMarkerIsFoundAtOrAboveTheBinarysFolderOnly) {
  // The process id in the name keeps test processes that run side by side out of each other's
  // folders.
  const auto root = std::filesystem::temp_directory_path() / ("wc-build-tree-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "tree" / "tests" / "engine" / "core");
  std::filesystem::create_directories(root / "elsewhere" / "bin");
  // The temporary stream is closed at the end of the statement, so the marker is on disk before
  // the first lookup.
  std::ofstream(root / "tree" / kBuildTreeMarker) << "assets=/src/assets\nmodules=/tree/lib/wendlecove\n";
  for (const auto& dir : {root / "tree", root / "tree" / "tests" / "engine" / "core"}) {
    auto tree = FindBuildTree(dir);
    ASSERT_TRUE(tree) << dir;
    EXPECT_EQ(tree->assets, "/src/assets");
    EXPECT_EQ(tree->modules, "/tree/lib/wendlecove");
  }
  EXPECT_FALSE(FindBuildTree(root / "elsewhere" / "bin"));
  // A marker file that gives neither path must count as no tree at all.
  std::ofstream(root / "elsewhere" / kBuildTreeMarker) << "nothing of use\n";
  EXPECT_FALSE(FindBuildTree(root / "elsewhere" / "bin"));
  std::filesystem::remove_all(root);
}

TEST(PluginLibrary, ConcurrentLoadsShareOneModule) {
  // The vector has its full size before the threads start, so each thread writes its own slot
  // through a stable reference and needs no lock.
  std::vector<const PluginLibrary*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (auto& slot : seen) {
    threads.emplace_back([&slot] {
      std::string error;
      slot = PluginLibrary::Load("wc_http_curl", error);
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (auto* library : seen) EXPECT_EQ(library, seen[0]);
  EXPECT_NE(seen[0]->Symbol("wc_send_http_request"), nullptr);
  EXPECT_EQ(seen[0]->Symbol("no_such_symbol"), nullptr);
  std::string error;
  EXPECT_EQ(PluginLibrary::LoadFunction<void (*)()>("wc_http_curl", "no_such_symbol", error), nullptr);
  EXPECT_NE(error.find("has no no_such_symbol"), std::string::npos) << error;
}

}  // namespace
}  // namespace wc
