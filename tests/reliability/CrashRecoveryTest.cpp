// The game killed (SIGKILL) in the middle of its work, then started again on the same data folder: the
// store opens, no acknowledged write is lost and the coins agree with the levels.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <random>
#include <thread>

#include "app/Boot.h"
#include "app/GameRun.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "sdk/analytics/OutboxAnalyticsService.h"
#include "tests/reliability/GameProcess.h"
#include "tests/reliability/SaveChecks.h"

namespace wc::reliability {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the game in a forked child, as the binary would; `arm` sets up the kill in the child before the run
// starts. Returns the signal that ended the child (or minus its exit code).
int RunInChild(const fs::path& dataDir, const fs::path& traceFile, int levels, const std::function<void()>& arm) {
  pid_t pid = fork();
  if (pid == 0) {
    Log::SetConsoleEnabled(false);
    Settings& settings = Context::Current().Get<Settings>();
    app::DefineAllSettings(settings);
    settings.SetFromText("engine.random_seed", "7", "test");
    settings.SetFromText("notifications.desktop", "false", "test");
    app::ApplyAllSettings(settings);
    app::RegisterAllComponents(Context::Current().Get<ComponentRegistry>());
    arm();
    app::RunOptions options;
    options.headless = true;
    options.autoplayLevels = levels;
    options.dataDir = dataDir;
    if (!traceFile.empty()) options.traceFile = traceFile;
    app::RunGame(options);
    _exit(0);  // never reached the kill point
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

// Kills the game the moment it logs a line that begins with `killAt`: the exact point between two steps that a
// random kill hits only by luck.
int RunUntilKilled(const fs::path& dataDir, const fs::path& traceFile, const std::string& killAt) {
  return RunInChild(dataDir, traceFile, 6, [killAt] {
    Log::AddListener([killAt](LogLevel, std::string_view text) {
      if (text.rfind(killAt, 0) == 0) raise(SIGKILL);
    });
  });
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
                      KillPoint{"InsideAPresentsPayment", "ResultPresent: the present of level 3 pays"},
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

// ---- a count and its analytics event -----------------------------------------------------------------------
// The game killed right before or right after one analytics event reaches the outbox, then played on from the
// same data folder: every stored count has its event, and no level or interstitial count has two.

// The run's own analytics service, with a kill on the way in or out of one event.
class KillAroundEvent final : public sdk::AnalyticsService {
 public:
  KillAroundEvent(std::shared_ptr<sdk::AnalyticsService> real, std::string name, std::string parametersJson,
                  bool afterStore)
      : real_(std::move(real)), name_(std::move(name)), parameters_(std::move(parametersJson)), after_(afterStore) {}

 protected:
  void Deliver(const sdk::AnalyticsEvent& event) override {
    const bool chosen = event.name == name_ && event.parametersJson == parameters_;
    if (chosen && !after_) raise(SIGKILL);
    real_->LogEventOnce(event.key, event.name, event.parameters);
    if (chosen && after_) raise(SIGKILL);
  }

 private:
  std::shared_ptr<sdk::AnalyticsService> real_;
  std::string name_, parameters_;
  bool after_;
};

struct EventKillPoint {
  const char* name;
  const char* event;
  const char* parameters;
  bool afterStore;
  friend void PrintTo(const EventKillPoint& point, std::ostream* out) { *out << point.name; }
};

class KilledAroundAnEvent : public ::testing::TestWithParam<EventKillPoint> {};

TEST_P(KilledAroundAnEvent, EveryCountHasExactlyOneEvent) {
  const fs::path root = FreshFolder("count-event");
  const fs::path data = root / "data";
  const EventKillPoint point = GetParam();
  // Armed once the services are made (the bot's first line), before the game has posted anything.
  ASSERT_EQ(RunInChild(data, {}, 8,
                       [point] {
                         Log::AddListener([point](LogLevel, std::string_view text) {
                           if (!text.starts_with("Autoplay: ") || text.starts_with("Autoplay: done")) return;
                           Context::Current().Install<sdk::AnalyticsService>(std::make_shared<KillAroundEvent>(
                               Context::Current().FindShared<sdk::AnalyticsService>(), point.event, point.parameters, point.afterStore));
                         });
                       }),
            SIGKILL)
      << "the run never posted the event";

  // Played on far enough for another interstitial (the cool-down starts again with the run).
  GameRun again(data, root / "again.jsonl", 8);
  ProcessResult result = RunGameProcess(again, root / "again");
  ASSERT_TRUE(result.Exited(0)) << result.Describe();

  std::vector<std::string> problems;
  auto state = ReadSaveState(data, problems);
  ASSERT_TRUE(state) << ::testing::PrintToString(problems);
  const int levels = state->clearedLevel;
  ASSERT_TRUE(state->values.count("InterstitialShowTimes"));
  const int interstitials = state->values["InterstitialShowTimes"].get<int>();
  ASSERT_GE(interstitials, 2) << "too little play to count interstitials across the kill";

  std::string error;
  auto records = sdk::ReadOutboxFile(data / sdk::kAnalyticsOutboxFile, error);
  ASSERT_TRUE(records) << error;
  std::map<int, int> levelEnds, instShown;
  std::map<std::string, int> ids;
  for (const sdk::OutboxRecord& record : *records) {
    auto parameters = nlohmann::json::parse(record.parameters);
    if (record.name == "level_end") ++levelEnds[std::stoi(parameters["level"].get<std::string>())];
    if (record.name == "inst_shown") ++instShown[std::stoi(parameters["times"].get<std::string>())];
    ++ids[record.eventId];
  }
  ASSERT_FALSE(levelEnds.empty() || instShown.empty());
  for (int level = 1; level <= levels; ++level) EXPECT_EQ(levelEnds[level], 1) << "level_end of level " << level;
  for (int times = 1; times <= interstitials; ++times) EXPECT_EQ(instShown[times], 1) << "inst_shown " << times;
  EXPECT_EQ(levelEnds.rbegin()->first, levels) << "an event of a level that was never stored";
  EXPECT_EQ(instShown.rbegin()->first, interstitials) << "an event of a count that was never stored";
  for (const auto& [id, times] : ids) EXPECT_EQ(times, 1) << id;
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledAroundAnEvent,
    ::testing::Values(EventKillPoint{"BeforeTheFirstInterstitialsEvent", "inst_shown", R"({"times":"1"})", false},
                      EventKillPoint{"AfterTheFirstInterstitialsEvent", "inst_shown", R"({"times":"1"})", true},
                      EventKillPoint{"BeforeTheThirdLevelsEvent", "level_end", R"({"level":"3"})", false},
                      EventKillPoint{"AfterTheThirdLevelsEvent", "level_end", R"({"level":"3"})", true},
                      EventKillPoint{"AfterTheFifthLevelsConversion", "level_5", "{}", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wc::reliability
