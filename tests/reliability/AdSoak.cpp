/*
 * Plays the game in a child process against a local configuration server and judges it from
 * outside. RunAdSoak polls in a loop: the follower turns new trace text into JSON records, and the
 * watch counts them straight into the SoakReport it holds by reference. Each memory sample is
 * stored with the level count reached at that poll, which is what the report's memory methods
 * later select by. Once the loop ends, a last poll must come before EndResult, and both before the
 * verdict.
 */
#include "tests/reliability/AdSoak.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/reliability/GameProcess.h"
#include "tests/sdk/remote_config/LocalHttpServer.h"

namespace wc::reliability {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Follows a trace file as the game writes it, whole lines only.
class TraceFollower {
 public:
  explicit TraceFollower(fs::path path) : path_(std::move(path)) {}
  template <class OnRecord>
  void Poll(OnRecord onRecord) {
    // The trace may not exist until the game creates it, so a failed open is simply tried again at
    // the next poll.
    if (!in_.is_open()) {
      in_.open(path_);
      if (!in_.is_open()) return;
    }
    std::string chunk;
    for (;;) {
      char buffer[65536];
      in_.read(buffer, sizeof buffer);
      std::streamsize got = in_.gcount();
      if (got <= 0) break;
      partial_.append(buffer, static_cast<std::size_t>(got));
    }
    in_.clear();  // past the end for now; the game writes more
    std::size_t start = 0;
    // With {"a":1}, a newline and {"b" in partial_, end is 7 and start moves to 8; no second
    // newline is found, so the erase below keeps {"b" until a later poll brings the rest of its
    // line.
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
      // The last argument turns exceptions off: a malformed line yields a discarded value, which
      // is no object and is skipped.
      auto record = nlohmann::json::parse(partial_.begin() + static_cast<std::ptrdiff_t>(start),
                                          partial_.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
      if (record.is_object()) onRecord(record);
    }
    partial_.erase(0, start);
  }

 private:
  fs::path path_;
  std::ifstream in_;
  std::string partial_;
};

// What the scene records say, taken in as they arrive.
struct SceneWatch {
  explicit SceneWatch(SoakReport& r) : report(r) {}

  void OnRecord(const nlohmann::json& record, double wallNow) {
    const std::string kind = record.value("kind", "");
    const double t = record.value("t", 0.0);
    report.gameSeconds = std::max(report.gameSeconds, t);
    if (kind == "scene") {
      // This is the time of the poll that read the record, in seconds since the run began; a scene
      // of any name restarts the stall clock.
      lastSceneWall = wallNow;
      OnScene(record.value("name", ""), t);
    } else if (kind == "ads") {
      const std::string event = record.value("event", "");
      if (event == "interstitial_closed") ++report.interstitialsShown;
      if (event == "interstitial_load_failed") ++report.interstitialLoadFailures;
      if (event == "interstitial_show_failed") ++report.interstitialShowFailures;
    } else if (kind == "log" && record.value("level", "") == "error") {
      // Only the first five texts are kept, while errorLines goes on counting.
      if (report.firstErrors.size() < 5) report.firstErrors.push_back(record.value("text", ""));
      ++report.errorLines;
    }
  }

  // After the loading scene: TitleScene, then GameScene, ResultScene, TitleScene for every level.
  void OnScene(const std::string& name, double t) {
    if (name == "ResultScene") {
      if (previous != "GameScene") Problem("a result scene after " + previous);
      ++report.levels;
      resultPending = true;
      titlesSinceResult = 0;
    } else if (name == "TitleScene") {
      ++titlesSinceResult;
      if (previous != "ResultScene" && previous != "LoadingScene") Problem("a title scene after " + previous);
    } else if (name == "GameScene") {
      EndResult();
      if (previous != "TitleScene" && previous != "LoadingScene") Problem("a game scene after " + previous);
      // A level is timed from one GameScene to the next, result and title scenes included: loads
      // at 12 and 23 game seconds give 11. The initial -1 means no level has begun.
      if (levelStart >= 0) report.longestLevelGameSeconds = std::max(report.longestLevelGameSeconds, t - levelStart);
      levelStart = t;
    }
    previous = name;
  }

  // The scenes since the last result scene are complete (the next level began, or the run ended).
  void EndResult() {
    // Both 0 and 2 titles count against the level. Clearing the flag means a result is judged
    // once, and the first GameScene, with no result before it, is not judged.
    if (resultPending && titlesSinceResult != 1) ++report.resultsWithoutOneTitleLoad;
    resultPending = false;
  }

  void Problem(std::string what) {
    if (report.sceneOrderProblems.size() < 5) {
      report.sceneOrderProblems.push_back(what + " (level " + std::to_string(report.levels) + ")");
    }
  }

  SoakReport& report;
  std::string previous = "LoadingScene";
  int titlesSinceResult = 0;
  bool resultPending = false;
  double levelStart = -1;
  double lastSceneWall = 0;
};

}  // namespace

// Samples are in level order because the count only grows. If none reaches the level the last one
// stands in, and with no samples the answer is 0.
long SoakReport::MemoryAt(int level) const {
  for (const auto& [levelsPlayed, kilobytes] : memory) {
    if (levelsPlayed >= level) return kilobytes;
  }
  return memory.empty() ? 0 : memory.back().second;
}

long SoakReport::MemorySpreadFrom(int fromLevel) const {
  long low = 0, high = 0;
  bool any = false;
  for (const auto& [levelsPlayed, kilobytes] : memory) {
    if (levelsPlayed < fromLevel) continue;
    low = any ? std::min(low, kilobytes) : kilobytes;
    high = any ? std::max(high, kilobytes) : kilobytes;
    any = true;
  }
  return high - low;
}

// Samples (100, 50000) and (200, 50100) give a spread of 2 * 50000 - 300 * 300 = 10000 and a
// numerator of 30040000 - 30030000 = 10000, so a slope of 1 KB per level, returned as 1000. Fewer
// than two samples, or all at one level, have no slope and return 0.
double SoakReport::MemoryGrowthPerThousandLevels(int fromLevel) const {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [levelsPlayed, kilobytes] : memory) {
    if (levelsPlayed < fromLevel) continue;
    const double x = levelsPlayed, y = static_cast<double>(kilobytes);
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  const double spread = n * sxx - sx * sx;
  return n < 2 || spread <= 0 ? 0.0 : 1000.0 * (n * sxy - sx * sy) / spread;
}

std::string SoakReport::Text() const {
  std::ostringstream out;
  out << "finished: " << (finished ? "yes" : "no, " + failure) << "\n";
  out << "summary: " << summary << "\n";
  out << "levels (result scenes): " << levels << "\n";
  out << "stalls: " << stalls << " (longest level " << longestLevelGameSeconds << " game s)\n";
  out << "result scenes not followed by exactly one title load: " << resultsWithoutOneTitleLoad << "\n";
  for (const std::string& p : sceneOrderProblems) out << "  scene order: " << p << "\n";
  out << "interstitials closed: " << interstitialsShown << ", load failures: " << interstitialLoadFailures
      << ", show failures: " << interstitialShowFailures << "\n";
  out << "error log lines: " << errorLines << "\n";
  for (const std::string& e : firstErrors) out << "  error: " << e << "\n";
  out << "game time: " << gameSeconds << " s in " << wallSeconds << " s of wall time\n";
  if (!memory.empty()) {
    out << "resident memory (MB):";
    // Levels not reached are left out, since MemoryAt would print the last sample under their
    // label.
    for (int level : {1, 100, 250, 500, 1000, 1500, 2000}) {
      if (level <= levels) out << " level " << level << ": " << MemoryAt(level) / 1024.0;
    }
    out << "\nresident memory after level 100: spread " << MemorySpreadFrom(100) / 1024.0 << " MB, trend "
        << MemoryGrowthPerThousandLevels(100) / 1024.0 << " MB per 1000 levels\n";
  }
  return out.str();
}

SoakReport RunAdSoak(const SoakOptions& options, const fs::path& workDir) {
  SoakReport report;
  fs::create_directories(workDir);
  // An interstitial is due after every level from the first, so every fault has its chance each level.
  sdk::testing::LocalHttpServer config;
  config.server().Get("/config", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"entries": {"InterstitialFirstShow": "1", "InterstitialInterval": "0"}})",
                         "application/json");
  });
  config.Start();

  GameRun run(workDir / "data", workDir / "trace.jsonl", options.levels);
  run.seed = options.seed;
  run.sets = {{"remote_config.url", config.Url("/config")},
              {"ads.fill_rate", std::to_string(options.fillRate)},
              {"ads.show_fail_rate", std::to_string(options.showFailRate)},
              {"ads.load_latency_ms", std::to_string(options.loadLatencyMs)},
              {"ads.close_delay_seconds", std::to_string(options.closeDelaySeconds)}};
  // A trace left from an earlier run would be read and counted as this one's, so it goes before
  // the game starts.
  fs::remove_all(run.dataDir);
  fs::remove(run.traceFile);

  const auto start = Clock::now();
  auto wall = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  SceneWatch watch(report);
  TraceFollower follower(run.traceFile);
  GameProcess game(run.Arguments(), workDir / "run");
  ProcessResult result;
  for (;;) {
    // Asked before the poll, so that once the game has ended the poll still reads what it wrote
    // last.
    const bool running = game.Running();
    follower.Poll([&](const nlohmann::json& record) { watch.OnRecord(record, wall()); });
    if (!running) break;
    if (auto kilobytes = game.ResidentKilobytes()) report.memory.emplace_back(report.levels, *kilobytes);
    // lastSceneWall starts at 0, so the wait for the first scene is limited too.
    if (wall() - watch.lastSceneWall > options.stallWallSeconds) {
      ++report.stalls;
      report.failure = "no scene loaded for " + std::to_string(options.stallWallSeconds) + " s of wall time";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  result = game.Wait(std::chrono::seconds(5));
  follower.Poll([&](const nlohmann::json& record) { watch.OnRecord(record, wall()); });
  // No GameScene follows the last level, so its title count is checked here.
  watch.EndResult();
  report.wallSeconds = wall();
  config.Stop();

  // Adds one stall at most, however many levels ran over, because only the longest time is kept.
  if (report.longestLevelGameSeconds > options.stallGameSeconds) ++report.stalls;
  // Without a newline find gives npos and the whole output is taken; empty output then fails to
  // parse and leaves the run unfinished.
  report.summary = result.out.substr(0, result.out.find('\n'));
  auto summary = nlohmann::json::parse(report.summary, nullptr, false);
  report.finished = result.Exited(0) && summary.is_object() && summary.value("levels", 0) == options.levels;
  // A stall has already set its own reason, which is kept over the process result.
  if (!report.finished && report.failure.empty()) report.failure = result.Describe();
  return report;
}

}  // namespace wc::reliability
