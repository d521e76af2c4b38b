#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// A broken rule aborts where there is no NDEBUG (debug and sanitizer builds) and throws CheckFailure otherwise;
// either way the log line names the file and line. In the aborting builds the line is read from the dying
// child's standard error, so the console is turned on there.
#ifdef NDEBUG
#define EXPECT_BROKEN_RULE(statement, pattern)                                               \
  do {                                                                                       \
    LogCapture broken_log;                                                                   \
    EXPECT_THROW(statement, CheckFailure);                                                   \
    ASSERT_FALSE(broken_log.Lines().empty());                                                \
    EXPECT_TRUE(std::regex_search(broken_log.Lines().back().text, std::regex(pattern)))      \
        << broken_log.Lines().back().text;                                                   \
  } while (0)
#else
#define EXPECT_BROKEN_RULE(statement, pattern)                               \
  do {                                                                       \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                          \
    EXPECT_DEATH({ Log::SetConsoleEnabled(true); statement; }, pattern);     \
  } while (0)
#endif

int Broken(int& evaluated) {
  ++evaluated;
  return evaluated;
}

TEST(CheckTest, AKeptRuleCostsNothingButItsCondition) {
  int evaluated = 0;
  WC_CHECK(true, std::to_string(Broken(evaluated)));
  EXPECT_EQ(evaluated, 0);  // the message is only made for a broken rule
}

TEST(CheckTest, ABrokenRuleNamesItsFileLineConditionAndMessage) {
  const int line = __LINE__ + 1;
  auto broken = [] { WC_CHECK(1 + 1 == 3, "arithmetic holds"); };
  EXPECT_BROKEN_RULE(broken(), "CheckTest\\.cpp:" + std::to_string(line) +
                                   ": check failed \\(1 \\+ 1 == 3\\): arithmetic holds");
}

// A worker that reaches into the scene would race the frame; the engine refuses it at the door.
void CreateFromWorker(Engine& engine) {
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      engine.CreateGameObject("Stray");
    } catch (...) {
      failure = std::current_exception();
    }
  });
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

TEST(CheckTest, SceneObjectsAreMadeOnTheMainThreadOnly) {
  TestWorld world;
  EXPECT_BROKEN_RULE(CreateFromWorker(world.engine()), "Creating a scene object is for the main thread only");
  EXPECT_EQ(world.Find("Stray"), nullptr);
}

}  // namespace
}  // namespace wc::testing
