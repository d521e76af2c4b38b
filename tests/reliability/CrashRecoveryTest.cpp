// The game killed (SIGKILL) in the middle of its work, then started again on the same data folder: the
// store opens, no acknowledged write is lost and the coins agree with the levels.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "app/Boot.h"
#include "app/GameRun.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/reliability/GameProcess.h"
#include "tests/reliability/SaveChecks.h"

namespace wc::reliability {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the game in a forked child, as the binary would, and kills it the moment it logs a line that
// begins with `killAt`: the exact point between two steps that a random kill hits only by luck.
int RunUntilKilled(const fs::path& dataDir, const fs::path& traceFile, const std::string& killAt) {
  pid_t pid = fork();
  if (pid == 0) {
    Log::SetConsoleEnabled(false);
    Settings& settings = Settings::Global();
    app::DefineAllSettings(settings);
    settings.SetFromText("engine.random_seed", "7", "test");
    settings.SetFromText("notifications.desktop", "false", "test");
    app::ApplyAllSettings(settings);
    app::RegisterAllComponents(ComponentRegistry::Global());
    Log::AddListener([killAt](LogLevel, std::string_view text) {
      if (text.rfind(killAt, 0) == 0) raise(SIGKILL);
    });
    app::RunOptions options;
    options.headless = true;
    options.autoplayLevels = 6;
    options.dataDir = dataDir;
    options.traceFile = traceFile;
    app::RunGame(options);
    _exit(0);  // never reached the kill point
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

struct KillPoint {
  const char* name;
  const char* logLine;
  friend void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.name; }
};

class KilledAt : public ::testing::TestWithParam<KillPoint> {};

TEST_P(KilledAt, RestartsOnAConsistentStoreThatKeepsEveryAcknowledgedWrite) {
  const fs::path root = FreshFolder("kill-at");
  const fs::path data = root / "data";
  ASSERT_EQ(RunUntilKilled(data, root / "killed.jsonl", GetParam().logLine), SIGKILL)
      << "the run never logged \"" << GetParam().logLine << "\"";

  std::vector<std::string> problems;
  auto state = ReadSaveState(data, problems);
  ASSERT_TRUE(state) << ::testing::PrintToString(problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(CoinProblem(*state), std::nullopt);
  EXPECT_TRUE(LostWrites(*state, TraceFile::Read(root / "killed.jsonl")).empty())
      << ::testing::PrintToString(LostWrites(*state, TraceFile::Read(root / "killed.jsonl")));

  // The restarted game goes on from there.
  GameRun again(data, root / "again.jsonl", 2);
  ProcessResult result = RunGameProcess(again, root / "again");
  ASSERT_TRUE(result.Exited(0)) << result.Describe();
  auto after = ReadSaveState(data, problems);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->clearedLevel, state->clearedLevel + 2);
  EXPECT_EQ(CoinProblem(*after), std::nullopt);
  EXPECT_TRUE(FilesMovedAside(data).empty()) << ::testing::PrintToString(FilesMovedAside(data));
  EXPECT_EQ(TraceFile::Read(root / "again.jsonl").LogTexts("error"), std::vector<std::string>{});
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledAt,
    ::testing::Values(KillPoint{"BetweenTheFirstLevelAndItsCoins", "level_end: {level: 1"},
                      KillPoint{"BetweenALaterLevelAndItsCoins", "level_end: {level: 4"},
                      KillPoint{"WhileTheFetchedConfigurationIsStored", "Remote data loaded and ready."},
                      KillPoint{"WhileTheAttributionStartIsRecorded", "Attribution connect recorded"}),
    [](const auto& info) { return std::string(info.param.name); });

// A few kills at random moments of the real binary; tools/kill-test makes a hundred.
TEST(RandomKills, EveryRestartFindsAConsistentStore) {
  const fs::path root = FreshFolder("random-kills");
  const fs::path data = root / "data";
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMs(0, 400);
  for (int kill = 0; kill < 6; ++kill) {
    const fs::path trace = root / ("kill-" + std::to_string(kill) + ".jsonl");
    GameRun run(data, trace, 100000);
    {
      GameProcess game(run.Arguments(), root / "out");
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      ProcessResult result = game.Kill();
      ASSERT_EQ(result.signal, SIGKILL) << result.Describe();
    }
    std::vector<std::string> problems;
    auto state = ReadSaveState(data, problems);
    ASSERT_TRUE(state) << "kill " << kill << ": " << ::testing::PrintToString(problems);
    EXPECT_TRUE(problems.empty()) << "kill " << kill << ": " << ::testing::PrintToString(problems);
    EXPECT_EQ(CoinProblem(*state), std::nullopt) << "kill " << kill;
    auto lost = LostWrites(*state, TraceFile::Read(trace));
    EXPECT_TRUE(lost.empty()) << "kill " << kill << ": " << ::testing::PrintToString(lost);
  }
  EXPECT_TRUE(FilesMovedAside(data).empty()) << ::testing::PrintToString(FilesMovedAside(data));
  fs::remove_all(root);
}

}  // namespace
}  // namespace wc::reliability
