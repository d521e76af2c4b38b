#include "engine/core/PluginLibrary.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace wc {
namespace {

TEST(PluginLibrary, AMissingModuleSaysWhereItLookedAndIsNotRetried) {
  std::string error;
  EXPECT_EQ(PluginLibrary::Load("wc_no_such_module", error), nullptr);
  EXPECT_NE(error.find("libwc_no_such_module.so cannot be loaded"), std::string::npos) << error;
  std::string again;
  EXPECT_EQ(PluginLibrary::Load("wc_no_such_module", again), nullptr);
  EXPECT_EQ(again, error);
}

TEST(PluginLibrary, ConcurrentLoadsShareOneModule) {
  std::vector<const PluginLibrary*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (auto& slot : seen) {
    threads.emplace_back([&slot] {
      std::string error;
      slot = PluginLibrary::Load("wc_audio_mixer", error);
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (auto* library : seen) EXPECT_EQ(library, seen[0]);
  EXPECT_NE(seen[0]->Symbol("wc_mixer_api"), nullptr);
  EXPECT_EQ(seen[0]->Symbol("no_such_symbol"), nullptr);
  std::string error;
  EXPECT_EQ(PluginLibrary::LoadFunction<void (*)()>("wc_audio_mixer", "no_such_symbol", error), nullptr);
  EXPECT_NE(error.find("has no no_such_symbol"), std::string::npos) << error;
}

}  // namespace
}  // namespace wc
