// One game per data folder, as processes: two copies started together (one plays, the other says why and
// nothing is counted twice), a killed holder that never blocks the next start, the read-only commands beside a
// running game, and SIGTERM / SIGINT closing a headless run the way closing the window does.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/reliability/GameProcess.h"
#include "tests/reliability/SaveChecks.h"
#include "tests/reliability/TraceFile.h"

namespace wc::reliability {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* kSecondCopy = "wendlecove: another copy of the game is already running on the data folder ";

// Waits until the running game's trace shows `scene` loaded (the game is past its start and holds the folder).
bool WaitForScene(GameProcess& game, const fs::path& trace, const std::string& scene) {
  for (int i = 0; i < 600 && game.Running(); ++i) {
    for (const std::string& s : TraceFile::Read(trace).Scenes()) {
      if (s == scene) return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(OneGamePerFolder, OfTwoCopiesStartedTogetherExactlyOnePlaysAndTheOtherSaysWhy) {
  const fs::path work = FreshFolder("two-copies");
  const fs::path data = work / "data";
  int cleared = 0;
  for (int round = 0; round < 20; ++round) {
    GameRun run(data, {}, 2);
    run.seed = static_cast<std::uint32_t>(round + 1);
    GameProcess first(run.Arguments(), work / "first");
    GameProcess second(run.Arguments(), work / "second");
    ProcessResult a = first.Wait(60s);
    ProcessResult b = second.Wait(60s);
    const bool firstPlayed = a.Exited(0);
    const ProcessResult& played = firstPlayed ? a : b;
    const ProcessResult& refused = firstPlayed ? b : a;
    ASSERT_TRUE(played.Exited(0)) << round << ": " << a.Describe() << " / " << b.Describe();
    ASSERT_TRUE(refused.Exited(1)) << round << ": " << refused.Describe();
    // The holder's process id once it has written it; a start in the same instant may not see it yet.
    const std::string line = kSecondCopy + data.string();
    const std::string holder = std::to_string(firstPlayed ? first.pid() : second.pid());
    EXPECT_TRUE(refused.err == line + " (process " + holder + ")\n" || refused.err == line + "\n")
        << round << ": " << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_EQ(nlohmann::json::parse(played.out)["levels"], 2) << played.out;

    std::vector<std::string> problems;
    auto state = ReadSaveState(data, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_TRUE(state);
    cleared += 2;
    EXPECT_EQ(state->clearedLevel, cleared) << round << ": " << played.err;
    if (auto coins = CoinProblem(*state)) ADD_FAILURE() << round << ": " << *coins;
  }
}

TEST(OneGamePerFolder, AKilledGameNeverBlocksTheNextStart) {
  const fs::path work = FreshFolder("killed-holder");
  GameRun endless(work / "data", work / "killed.jsonl", 1000000);
  {
    GameProcess game(endless.Arguments(), work / "killed");
    ASSERT_TRUE(WaitForScene(game, work / "killed.jsonl", "TitleScene"));
    EXPECT_EQ(game.Kill().signal, SIGKILL);
  }
  EXPECT_TRUE(fs::exists(work / "data" / "wendlecove.lock"));
  ProcessResult next = RunGameProcess(GameRun(work / "data", {}, 1), work / "next");
  EXPECT_TRUE(next.Exited(0)) << next.Describe();
}

TEST(OneGamePerFolder, TheReadOnlyCommandsWorkBesideARunningGame) {
  const fs::path work = FreshFolder("beside");
  GameRun endless(work / "data", work / "running.jsonl", 1000000);
  GameProcess game(endless.Arguments(), work / "running");
  // A level has ended (its result is stored and its event recorded) once the result scene shows.
  ASSERT_TRUE(WaitForScene(game, work / "running.jsonl", "ResultScene"));
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"--data-dir", (work / "data").string(), "prefs", "list"},
        std::vector<std::string>{"--data-dir", (work / "data").string(), "events"}}) {
    GameProcess tool(command, work / command[2]);
    ProcessResult result = tool.Wait(20s);
    EXPECT_TRUE(result.Exited(0)) << command[2] << ": " << result.Describe();
    EXPECT_TRUE(result.err.empty()) << command[2] << ": " << result.err;
    const std::string expected = command[2] == "prefs" ? "\"ClearedLevel\"" : "level_end";
    EXPECT_NE(result.out.find(expected), std::string::npos) << command[2] << ": " << result.out;
  }
  EXPECT_TRUE(game.Running());
  game.Kill();
}

// The leaving step of a headless run schedules the eight re-engagement notifications.
class LeaveSignal : public ::testing::TestWithParam<int> {};

TEST_P(LeaveSignal, AHeadlessRunLeavesAsClosingTheWindowDoes) {
  const fs::path work = FreshFolder("signal");
  GameRun endless(work / "data", work / "run.jsonl", 1000000);
  GameProcess game(endless.Arguments(), work / "run");
  ASSERT_TRUE(WaitForScene(game, work / "run.jsonl", "GameScene"));
  ASSERT_EQ(::kill(game.pid(), GetParam()), 0);
  ProcessResult result = game.Wait(30s);
  EXPECT_TRUE(result.Exited(0)) << result.Describe();
  int scheduled = 0;
  for (const auto& record : TraceFile::Read(work / "run.jsonl").OfKind("notification")) {
    scheduled += record.value("event", "") == "scheduled";
  }
  EXPECT_EQ(scheduled, 8);
  const auto schedule = nlohmann::json::parse(ReadFileBytes(work / "data" / "notifications.json"));
  EXPECT_EQ(schedule["scheduled"].size(), 8u) << schedule.dump();
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, LeaveSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
}  // namespace wc::reliability
