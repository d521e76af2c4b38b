// PluginLibrary as the web build has it: modules linked into the program, found by name in the table their
// exported functions enter themselves in.
#include <gtest/gtest.h>

#include "engine/core/PluginLibrary.h"

extern "C" int wc_test_answer() { return 42; }
WC_LINKED_MODULE_FUNCTION(wc_test_module, wc_test_answer)

namespace wc {
namespace {

TEST(LinkedPluginLibrary, AModuleIsFoundByNameWithTheFunctionsItEntered) {
  std::string error;
  const PluginLibrary* module = PluginLibrary::Load("wc_test_module", error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(PluginLibrary::Load("wc_test_module", error), module);
  auto answer = PluginLibrary::LoadFunction<int (*)()>("wc_test_module", "wc_test_answer", error);
  ASSERT_NE(answer, nullptr) << error;
  EXPECT_EQ(answer(), 42);
}

TEST(LinkedPluginLibrary, WhatIsNotLinkedInIsNamedInTheError) {
  std::string error;
  EXPECT_EQ(PluginLibrary::Load("wc_no_such_module", error), nullptr);
  EXPECT_EQ(error, "the module wc_no_such_module is not part of this build");
  error.clear();
  EXPECT_EQ(PluginLibrary::LoadFunction<int (*)()>("wc_test_module", "wc_no_such_function", error), nullptr);
  EXPECT_NE(error.find("has no wc_no_such_function"), std::string::npos) << error;
}

}  // namespace
}  // namespace wc
