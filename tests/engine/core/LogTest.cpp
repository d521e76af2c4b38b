// The log's listeners: a listener that logs, or adds and removes listeners, while it hears a line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Log.h"

namespace wc {
namespace {

using ::testing::ElementsAre;

// Runs `body` in a child process and gives its exit code. A child that hangs (a listener waiting for the
// lock its own thread holds) is killed after a generous wait and reads as -1: it would never end by itself.
int InChild(const std::function<int()>& body) {
  // The log's listeners and console settings belong to the whole process, so each body changes
  // them in a forked copy and nothing has to be put back for the next test. The listeners below
  // can capture locals of the body by reference for the same reason.
  pid_t child = fork();
  if (child == 0) {
    Log::SetConsoleEnabled(false);
    // _exit leaves without running exit handlers and without returning into the child's copy of
    // the test runner. The body's result becomes the exit code, so 0 stands for success.
    _exit(body());
  }
  int status = 0;
  // 3000 polls of 10 ms give the child about 30 seconds before it counts as hung.
  for (int waited = 0; waited < 3000; ++waited) {
    // With WNOHANG, waitpid gives 0 while the child still runs. A child ended by a signal, such as
    // an abort after an uncaught exception, has no exit code and reads as -1, which no test
    // accepts.
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  // This call blocks until the kill has taken effect and reaps the child, so no zombie stays
  // behind.
  waitpid(child, &status, 0);
  return -1;
}

// The console shows the lines at or above its level; listeners (the trace, the tests) hear every line.
TEST(LogConsoleLevel, LinesBelowTheConsoleLevelReachTheListenersOnly) {
  // A failed EXPECT inside the child would not be counted by the parent, so the body folds its
  // checks into the exit code.
  EXPECT_EQ(InChild([] {
              LogCapture capture;
              // InChild has switched the console off, so it has to come back on before stderr can
              // show anything.
              Log::SetConsoleEnabled(true);
              Log::SetConsoleLevel(LogLevel::Warning);
              ::testing::internal::CaptureStderr();
              Log::Debug("a debug line");
              Log::Info("an info line");
              Log::Warning("a warning line");
              const std::string console = ::testing::internal::GetCapturedStderr();
              const bool consoleRight = console.find("a debug line") == std::string::npos &&
                                        console.find("an info line") == std::string::npos &&
                                        console.find("[warning] a warning line") != std::string::npos;
              // The lines are copied before "shown now" is logged, hence exactly three: debug,
              // info and warning.
              const auto lines = capture.Lines();
              const bool heardAll = lines.size() == 3 && lines[0].level == LogLevel::Debug &&
                                    lines[0].text == "a debug line" && lines[1].level == LogLevel::Info;
              Log::SetConsoleLevel(LogLevel::Debug);
              ::testing::internal::CaptureStderr();
              Log::Debug("shown now");
              const bool debugShown =
                  ::testing::internal::GetCapturedStderr().find("[debug] shown now") != std::string::npos;
              // Each failed check sets its own bit, so the code in the failure message tells which
              // ones broke: 5 is 1 + 4, the first console check and the lowered level, while the
              // listeners heard all three lines.
              return (consoleRight ? 0 : 1) | (heardAll ? 0 : 2) | (debugShown ? 0 : 4);
            }),
            0);
}

TEST(LogConsoleLevel, LevelNamesReadBackAndNothingElseReads) {
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    EXPECT_EQ(ParseLogLevel(LogLevelName(level)), level);
  // Near misses have to fail: the empty text, a wrong case, a short form, an unknown word and a
  // trailing space.
  for (const char* text : {"", "Debug", "warn", "verbose", "info "}) EXPECT_EQ(ParseLogLevel(text), std::nullopt) << text;
}

// A line logged during a delivery has to wait until the current line has reached every listener.
// Delivered at once, it could reach the second listener as "heard outer" before "outer", and the
// two vectors would differ.
TEST(LogListeners, ALineLoggedByAListenerReachesEveryListenerAfterTheLineItHeard) {
  EXPECT_EQ(InChild([] {
              std::vector<std::string> first, second;
              Log::AddListener([&](LogLevel, std::string_view text) {
                first.emplace_back(text);
                if (text == "outer") Log::Warning("heard outer");
              });
              Log::AddListener([&](LogLevel, std::string_view text) { second.emplace_back(text); });
              Log::Info("outer");
              Log::Info("after");
              const std::vector<std::string> expected{"outer", "heard outer", "after"};
              return first == expected && second == expected ? 0 : 1;
            }),
            0);
}

// The log has to break the loop, since the listener has no stop condition of its own. Traced:
// "line" is heard and logs "echo of line"; that is heard too and logs "echo of echo of line",
// which no listener gets.
TEST(LogListeners, AListenerThatLogsForEveryLineItHearsEnds) {
  EXPECT_EQ(InChild([] {
              std::vector<std::string> heard;
              Log::AddListener([&](LogLevel, std::string_view text) {
                heard.emplace_back(text);
                Log::Info("echo of " + std::string(text));
              });
              Log::Info("line");
              // Its echo of its own echo goes to the console only.
              return heard == std::vector<std::string>{"line", "echo of line"} ? 0 : 1;
            }),
            0);
}

TEST(LogListeners, AListenerMayRemoveItselfAndAddAnother) {
  EXPECT_EQ(InChild([] {
              std::vector<std::string> once, added;
              // The id exists only once AddListener has returned, after the lambda is built, so
              // the lambda captures the variable by reference and reads it when the first line
              // arrives.
              int self = 0;
              self = Log::AddListener([&](LogLevel, std::string_view text) {
                once.emplace_back(text);
                // The lambda goes on using its captures after it has removed itself, so the log
                // must keep a running listener alive until it returns. The listener added next
                // must not hear "first", the line still being delivered.
                Log::RemoveListener(self);
                Log::AddListener([&](LogLevel, std::string_view t) { added.emplace_back(t); });
              });
              Log::Info("first");
              Log::Info("second");
              return once == std::vector<std::string>{"first"} && added == std::vector<std::string>{"second"} ? 0 : 1;
            }),
            0);
}

TEST(LogListeners, ThreadsThatLogThroughALoggingListenerAllFinish) {
  EXPECT_EQ(InChild([] {
              // The listener can run on any of the four threads, so the count is atomic.
              std::atomic<int> echoes{0};
              Log::AddListener([&](LogLevel, std::string_view text) {
                // Only lines that start with "from " are echoed, so an echo causes no further
                // echo. A deadlock between the log's lock and the listener would show as -1 from
                // InChild.
                if (text.starts_with("from ")) Log::Info("echo");
                if (text == "echo") ++echoes;
              });
              std::vector<std::thread> threads;
              for (int t = 0; t < 4; ++t) {
                threads.emplace_back([t] {
                  for (int i = 0; i < 200; ++i) Log::Info("from " + std::to_string(t));
                });
              }
              for (auto& thread : threads) thread.join();
              // 4 threads with 200 lines each give 800 echoes, none lost and none doubled.
              return echoes == 800 ? 0 : 1;
            }),
            0);
}

TEST(LogListeners, AThrowingListenerLeavesTheLogUsable) {
  EXPECT_EQ(InChild([] {
              LogCapture capture;
              int id = Log::AddListener([](LogLevel, std::string_view text) {
                if (text == "boom") {
                  // Logged during the delivery of "boom", this line is still waiting its turn when
                  // the throw ends that delivery, and it is dropped with it.
                  Log::Info("lost with the throw");
                  throw std::runtime_error("listener failed");
                }
              });
              try {
                Log::Info("boom");
                // Getting here means the log swallowed the exception; the caller of Log::Info is
                // expected to receive it.
                return 1;
              } catch (const std::runtime_error&) {
              }
              Log::RemoveListener(id);
              Log::Info("later");
              // Hearing "later" shows that the throw did not leave the log believing a delivery
              // was still under way, which would hold back every further line.
              return capture.Contains("later") && !capture.Contains("lost with the throw") ? 0 : 1;
            }),
            0);
}

}  // namespace
}  // namespace wc
