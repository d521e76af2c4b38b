// wc_kill_test: SIGKILL at random moments of an autoplay run, again and again on one data folder
// (tools/kill-test runs it). After every kill the save store must open as it is, keep every write the killed
// run acknowledged, and hold TotalCoin = 100 x ClearedLevel (+100 once the follow reward was paid)
// + PresentCoinTotal; a last
// run to its end must go on from there. Every --follow-every'th kill instead strikes a fresh folder whose bot
// ("follow") takes the follow reward on its first title screen, so kills also land while the reward is paid.
// Prints its figures; exits 1 on any problem.
#include <signal.h>

#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "tests/reliability/GameProcess.h"
#include "tests/reliability/SaveChecks.h"

int main(int argc, char** argv) {
  using namespace wc::reliability;
  namespace fs = std::filesystem;
  int kills = 100;
  int maxDelayMs = 1500;
  int followEvery = 5;
  std::uint32_t seed = 2024;
  fs::path work;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--kills") kills = std::stoi(value);
    else if (flag == "--max-delay-ms") maxDelayMs = std::stoi(value);
    else if (flag == "--follow-every") followEvery = std::stoi(value);
    else if (flag == "--seed") seed = static_cast<std::uint32_t>(std::stoul(value));
    else if (flag == "--work") work = value;
    else {
      std::cerr << "wc_kill_test: unknown option " << flag << "\n";
      return 2;
    }
  }
  if (work.empty()) work = FreshFolder("kill");
  const fs::path data = work / "data";
  std::cout << "kill test: " << kills << " kills, each 0-" << maxDelayMs << " ms after the start, seed " << seed
            << "; work folder " << work.string() << "\n"
            << std::flush;

  const auto started = std::chrono::steady_clock::now();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(0, maxDelayMs);
  int problems = 0, killsBeforeAnyWrite = 0, killsAfterALevel = 0, finishedBeforeKill = 0;
  int levelsBefore = 0;
  int followKills = 0, followPaidBeforeKill = 0;
  auto report = [&](int kill, const std::string& what) {
    ++problems;
    std::cout << "  kill " << kill << ": " << what << "\n";
  };
  // A fresh folder, a follow bot, one kill: the reward and its mark must be both stored or neither.
  auto followRound = [&](int kill) {
    ++followKills;
    const fs::path folder = work / ("follow-" + std::to_string(kill));
    GameRun run(folder, work / "follow.jsonl", 1000000);
    run.bot = "follow";
    run.seed = static_cast<std::uint32_t>(random());
    {
      GameProcess game(run.Arguments(), work / "run");
      std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
      ProcessResult result = game.Kill();
      if (result.signal != SIGKILL) report(kill, "the follow run ended before the kill: " + result.Describe());
    }
    std::vector<std::string> found;
    auto state = ReadSaveState(folder, found);
    for (const std::string& f : found) report(kill, f);
    if (!state) return;
    if (state->followRewardPaid) ++followPaidBeforeKill;
    if (auto coins = CoinProblem(*state)) report(kill, "follow run: " + *coins);
    for (const std::string& lost : LostWrites(*state, TraceFile::Read(work / "follow.jsonl"))) {
      report(kill, "follow run: lost write " + lost);
    }
    fs::remove_all(folder);
  };
  for (int kill = 1; kill <= kills; ++kill) {
    if (followEvery > 0 && kill % followEvery == 0) {
      followRound(kill);
      continue;
    }
    const fs::path trace = work / "killed.jsonl";
    GameRun run(data, trace, 1000000);
    run.seed = static_cast<std::uint32_t>(random());
    {
      GameProcess game(run.Arguments(), work / "run");
      std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
      ProcessResult result = game.Kill();
      if (result.signal != SIGKILL) {
        ++finishedBeforeKill;
        report(kill, "the run ended before the kill: " + result.Describe());
      }
    }
    const TraceFile killed = TraceFile::Read(trace);
    if (killed.OfKind("prefs").empty()) ++killsBeforeAnyWrite;
    std::vector<std::string> found;
    auto state = ReadSaveState(data, found);
    for (const std::string& f : found) report(kill, f);
    if (!state) continue;
    if (auto coins = CoinProblem(*state)) report(kill, *coins);
    for (const std::string& lost : LostWrites(*state, killed)) report(kill, "lost write " + lost);
    if (state->clearedLevel < levelsBefore) {
      report(kill, "ClearedLevel went back from " + std::to_string(levelsBefore) + " to " +
                       std::to_string(state->clearedLevel));
    }
    if (killed.LastPrefsWrites().count("ClearedLevel")) ++killsAfterALevel;
    levelsBefore = state->clearedLevel;
  }
  for (const std::string& name : FilesMovedAside(data)) report(kills, "moved aside at a restart: " + name);

  // A last run to its end goes on from where the kills left it.
  GameRun last(data, work / "last.jsonl", 3);
  ProcessResult result = RunGameProcess(last, work / "last");
  std::vector<std::string> found;
  auto state = ReadSaveState(data, found);
  if (!result.Exited(0)) report(kills + 1, "the last run failed: " + result.Describe());
  if (!state || state->clearedLevel != levelsBefore + 3) report(kills + 1, "the last run did not add its 3 levels");
  if (state) {
    if (auto coins = CoinProblem(*state)) report(kills + 1, *coins);
  }

  std::cout << "kills: " << kills << " (" << killsBeforeAnyWrite << " before the run's first save write, "
            << killsAfterALevel << " after the run had cleared a level)\n"
            << "follow-reward kills: " << followKills << " (" << followPaidBeforeKill
            << " after the reward was stored, the others before)\n"
            << "levels cleared over all runs: " << (state ? state->clearedLevel : -1) << ", TotalCoin "
            << (state ? state->totalCoin : -1) << ", PresentCoinTotal " << (state ? state->presentCoins : -1) << "\n"
            << "wall time: " << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
            << " s\n"
            << "problems: " << problems << "\n"
            << (problems == 0 ? "PASS" : "FAIL") << "\n";
  return problems == 0 ? 0 : 1;
}
