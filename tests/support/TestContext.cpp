// Every test program runs in a context of its own, bound for the whole run, so code that finds its subsystems
// through Context::Current() works in a test as it does in the game; the subsystems a test uses are made on
// first use and go when the program's tests are done.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Context.h"

namespace {

class TestContext : public ::testing::Environment {
 public:
  void SetUp() override {
    context_ = std::make_unique<wc::Context>();
    scope_ = std::make_unique<wc::Context::Scope>(*context_);
  }
  void TearDown() override {
    scope_.reset();
    context_.reset();
  }

 private:
  std::unique_ptr<wc::Context> context_;
  std::unique_ptr<wc::Context::Scope> scope_;
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new TestContext);

}  // namespace
