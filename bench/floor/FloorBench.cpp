// The game beside the physical floor (bare_sdl_gl: open a GL surface, clear, swap) in one run, on the cores it is
// given: start-up to the first frame (warm, and cold with no shader cache anywhere), peak memory (the game scene,
// and rendered levels with ads), the cost of a frame, and headless speed. Game and floor runs alternate, so a
// drifting machine moves both alike; each figure is min / median / max over the runs and the ratio is taken pair
// by pair. bench/floor/run starts it with the build's paths.
//
//   floor_bench --game BIN --bare BIN --render-bench BIN --assets DIR [--runs N] [--cores N | --cpus LIST]
//               [--levels N] [--level-runs N] [--quick] [--headless-only] [--baseline BIN]
// --baseline names another build of the game: its start-ups, peak memory and headless runs come in the same
// rounds (baseline, game, floor), so two builds are compared under the same drift. --headless-only measures
// headless speed alone.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/ChildRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string game, bare, renderBench, assets;
  std::string baseline;  // another build of the game, started in the same rounds
  int runs = 5;
  int cores = 2;
  std::string cpuList;  // explicit CPUs, beats `cores`
  int levels = 20;
  int levelRuns = 1;
  bool quick = false;  // skips the rendered levels (minutes of real time per run)
  bool headlessOnly = false;
};

// A run of the game or the floor, measured from outside.
using Run = wc::bench::ChildRun;
using Spawn = wc::bench::ChildCommand;
Run RunOnce(const Spawn& spawn) { return wc::bench::RunChild(spawn); }

struct Spread {
  double min = 0, median = 0, max = 0;
  bool any = false;
};

Spread Of(std::vector<double> v) {
  Spread s;
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return !(x >= 0); }), v.end());
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.any = true;
  s.min = v.front();
  s.max = v.back();
  s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  return s;
}

std::string Cell(const Spread& s, const char* unit, int decimals) {
  if (!s.any) return "n/a";
  char text[96];
  std::snprintf(text, sizeof(text), "%.*f / %.*f / %.*f %s", decimals, s.min, decimals, s.median, decimals, s.max, unit);
  return text;
}

struct Row {
  std::string figure;
  Spread game, floor, ratio;
  std::string unit;
  int decimals = 1;
  std::string target;
  std::optional<double> targetRatio;  // met when the median ratio is at most this
  std::optional<double> targetAtLeast;  // met when the game's median is at least this (no floor)
};

std::vector<Row> rows;

void AddRow(Row row) {
  rows.push_back(std::move(row));
  const Row& r = rows.back();
  std::printf("  %s: game %s, floor %s, ratio %s\n", r.figure.c_str(), Cell(r.game, r.unit.c_str(), r.decimals).c_str(),
              Cell(r.floor, r.unit.c_str(), r.decimals).c_str(), Cell(r.ratio, "x", 2).c_str());
  std::fflush(stdout);
}

// Alternates game and floor `runs` times; `value` picks the figure out of a run (negative: the run failed).
// With `baseline`, another build runs first in each round and gets a row of its own against the same floor runs.
void Paired(const std::string& figure, int runs, const std::function<Spawn()>& game, const std::function<Spawn()>& floor,
            const std::function<double(const Run&)>& value, const char* unit, int decimals, std::string target,
            std::optional<double> targetRatio, const std::function<Spawn()>& baseline = {}) {
  std::vector<double> g, f, ratio, bg, bratio;
  for (int i = 0; i < runs; ++i) {
    double c = baseline ? value(RunOnce(baseline())) : -1;
    double a = value(RunOnce(game()));
    double b = value(RunOnce(floor()));
    g.push_back(a);
    f.push_back(b);
    if (a >= 0 && b > 0) ratio.push_back(a / b);
    bg.push_back(c);
    if (c >= 0 && b > 0) bratio.push_back(c / b);
  }
  if (baseline) {
    AddRow({figure + " (baseline)", Of(bg), Of(f), Of(bratio), unit, decimals, target, targetRatio, std::nullopt});
  }
  AddRow({figure, Of(g), Of(f), Of(ratio), unit, decimals, std::move(target), targetRatio, std::nullopt});
}

std::vector<int> PickCpus(const Options& o) {
  std::vector<int> cpus;
  if (!o.cpuList.empty()) {
    std::stringstream in(o.cpuList);
    std::string item;
    while (std::getline(in, item, ',')) {
      auto dash = item.find('-');
      int lo = std::atoi(item.c_str()), hi = dash == std::string::npos ? lo : std::atoi(item.c_str() + dash + 1);
      for (int c = lo; c <= hi; ++c) cpus.push_back(c);
    }
    return cpus;
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof(allowed), &allowed);
  std::vector<int> all;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &allowed)) all.push_back(c);
  }
  // The last ones the bench may use: on a shared machine the first are the likeliest to be busy.
  int n = std::clamp(o.cores, 1, static_cast<int>(all.size()));
  cpus.assign(all.end() - n, all.end());
  return cpus;
}

std::vector<std::string> scratch;  // removed at the end

std::string TempDir(const char* what) {
  std::string pattern = (fs::temp_directory_path() / (std::string("wc_floor_") + what + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  scratch.push_back(pattern);
  return pattern;
}

std::optional<nlohmann::json> LastJsonLine(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  std::optional<nlohmann::json> found;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '{') continue;
    try {
      found = nlohmann::json::parse(line);
    } catch (const std::exception&) {
    }
  }
  return found;
}

double FrameMsOfBare(const Run& r) {
  auto at = r.output.find("frame_ms ");
  return at == std::string::npos ? -1 : std::atof(r.output.c_str() + at + 9);
}

double FrameMsOfRenderBench(const std::string& jsonFile) {
  try {
    std::ifstream in(jsonFile);
    auto doc = nlohmann::json::parse(in);
    for (const auto& b : doc.at("benchmarks")) return b.at("real_time").get<double>();  // ms: the bench's unit
  } catch (const std::exception&) {
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "floor_bench: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--game") o.game = next();
    else if (a == "--bare") o.bare = next();
    else if (a == "--render-bench") o.renderBench = next();
    else if (a == "--assets") o.assets = next();
    else if (a == "--runs") o.runs = std::max(1, std::atoi(next().c_str()));
    else if (a == "--cores") o.cores = std::max(1, std::atoi(next().c_str()));
    else if (a == "--cpus") o.cpuList = next();
    else if (a == "--levels") o.levels = std::max(1, std::atoi(next().c_str()));
    else if (a == "--level-runs") o.levelRuns = std::max(0, std::atoi(next().c_str()));
    else if (a == "--quick") o.quick = true;
    else if (a == "--headless-only") o.headlessOnly = true;
    else if (a == "--baseline") o.baseline = next();
    else {
      std::fprintf(stderr, "floor_bench: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (o.game.empty() || o.bare.empty() || o.renderBench.empty() || o.assets.empty()) {
    std::fprintf(stderr, "floor_bench: --game, --bare, --render-bench and --assets are needed\n");
    return 2;
  }
  std::vector<int> cpus = PickCpus(o);
  cpu_set_t set;
  CPU_ZERO(&set);
  std::string cpuText;
  for (int c : cpus) {
    CPU_SET(c, &set);
    cpuText += (cpuText.empty() ? "" : ",") + std::to_string(c);
  }
  // Every child inherits the set; Mesa sizes its rasteriser threads from it.
  if (sched_setaffinity(0, sizeof(set), &set) != 0) {
    std::perror("sched_setaffinity");
    return 2;
  }
  std::printf("floor_bench: %zu cores (%s), %d interleaved runs per figure\n", cpus.size(), cpuText.c_str(), o.runs);

  const std::map<std::string, std::string> base = {
      {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"WC_ASSET_DIR", o.assets}};
  auto with = [&](std::map<std::string, std::string> extra) {
    auto env = base;
    for (auto& [k, v] : extra) env[k] = v;
    return env;
  };
  const std::string warmData = TempDir("warm");
  const std::string warmMesa = TempDir("mesa");
  const auto warmEnv = with({{"MESA_SHADER_CACHE_DIR", warmMesa}, {"XDG_CACHE_HOME", warmMesa}});
  auto peak = [](const Run& r) { return r.status == 0 ? r.peakMiB : -1; };
  if (!o.headlessOnly) {
    // One start fills both shader caches (Mesa's and the game's program binaries) for the warm figures.
    RunOnce({{o.game, "--frames", "3", "--data-dir", warmData}, warmEnv, "", ""});
    RunOnce({{o.game, "--scene", "GameScene", "--frames", "3", "--data-dir", warmData}, warmEnv, "", ""});
    RunOnce({{o.bare}, warmEnv, "", ""});
    const std::string baselineData = o.baseline.empty() ? std::string() : TempDir("baseline");
    if (!o.baseline.empty()) {
      RunOnce({{o.baseline, "--frames", "3", "--data-dir", baselineData}, warmEnv, "", ""});
      RunOnce({{o.baseline, "--scene", "GameScene", "--frames", "3", "--data-dir", baselineData}, warmEnv, "", ""});
    }
    std::function<Spawn()> warmBaseline, coldBaseline;
    if (!o.baseline.empty()) {
      warmBaseline = [&] {
        return Spawn{{o.baseline, "--frames", "1", "--data-dir", baselineData}, warmEnv, "First frame drawn", ""};
      };
    }

    auto firstFrame = [](const Run& r) { return r.firstLineMs; };
    Paired("warm start-up to the first frame", o.runs,
           [&] { return Spawn{{o.game, "--frames", "1", "--data-dir", warmData}, warmEnv, "First frame drawn", ""}; },
           [&] { return Spawn{{o.bare}, warmEnv, "first frame drawn", ""}; }, firstFrame, "ms", 1, "<= 1.2x", 1.2,
           warmBaseline);

    auto coldEnv = [&] {
      TempDir("cold");
      return with({{"MESA_SHADER_CACHE_DISABLE", "true"}, {"MESA_SHADER_CACHE_DIR", scratch.back()},
                   {"XDG_CACHE_HOME", scratch.back()}});
    };
    if (!o.baseline.empty()) {
      coldBaseline = [&] {
        auto env = coldEnv();
        return Spawn{{o.baseline, "--frames", "1", "--data-dir", scratch.back() + "/data"}, env, "First frame drawn", ""};
      };
    }
    Paired("cold start-up (no shader cache)", o.runs,
           [&] {
             auto env = coldEnv();
             return Spawn{{o.game, "--frames", "1", "--data-dir", scratch.back() + "/data"}, env, "First frame drawn", ""};
           },
           [&] { return Spawn{{o.bare}, coldEnv(), "first frame drawn", ""}; }, firstFrame, "ms", 1, "<= 2x", 2.0,
           coldBaseline);

    Paired("peak memory, GameScene 200 frames", o.runs,
           [&] {
             return Spawn{{o.game, "--scene", "GameScene", "--frames", "200", "--data-dir", warmData}, warmEnv, "", ""};
           },
           [&] { return Spawn{{o.bare, "--frames", "200"}, warmEnv, "", ""}; }, peak, "MiB", 1, "<= 1.25x", 1.25,
           o.baseline.empty() ? std::function<Spawn()>() : [&] {
             return Spawn{{o.baseline, "--scene", "GameScene", "--frames", "200", "--data-dir", baselineData}, warmEnv,
                          "", ""};
           });

    // Its log lines share the output with the report, so the figures come through a file of their own.
    const std::string benchOut = TempDir("render") + "/frame.json";
    Paired("frame cost, render_bench / clear+swap", o.runs,
           [&] {
             std::error_code ignored;
             fs::remove(benchOut, ignored);
             return Spawn{{o.renderBench, "--benchmark_min_time=0.5", "--benchmark_out_format=json",
                           "--benchmark_out=" + benchOut},
                          warmEnv, "", ""};
           },
           [&] { return Spawn{{o.bare, "--frames", "300"}, warmEnv, "", ""}; },
           [&](const Run& r) {
             if (r.status != 0) return -1.0;
             // The floor gives the median of its frames, render_bench the mean of its iterations.
             return r.output.find("frame_ms ") != std::string::npos ? FrameMsOfBare(r) : FrameMsOfRenderBench(benchOut);
           },
           "ms", 3, "<= 4x", 4.0);
  }
  {
    // Game seconds per wall second of the whole process, and of the run's own clock (without start and exit).
    struct Speeds {
      std::vector<double> whole, own;
    };
    auto headless = [&](const std::string& binary, int seed, Speeds& into) {
      Run r = RunOnce({{binary, "--headless", "--autoplay", std::to_string(o.levels), "--seed", std::to_string(seed),
                        "--data-dir", TempDir("headless")},
                       base, "", ""});
      auto summary = LastJsonLine(r.output);
      const bool timed = summary && summary->contains("gameTime");
      into.whole.push_back(timed && r.wallMs > 0 ? summary->at("gameTime").get<double>() / (r.wallMs / 1000.0) : -1);
      into.own.push_back(timed && summary->contains("wallTime") && summary->at("wallTime").get<double>() > 0
                             ? summary->at("gameTime").get<double>() / summary->at("wallTime").get<double>()
                             : -1);
    };
    Speeds game, baseline;
    for (int i = 0; i < o.runs; ++i) {
      if (!o.baseline.empty()) headless(o.baseline, i + 1, baseline);
      headless(o.game, i + 1, game);
    }
    const std::string whole = "headless speed, --autoplay " + std::to_string(o.levels) + " (whole process)";
    const std::string own = "headless speed, the run's own clock";
    auto add = [&](const std::string& figure, const std::vector<double>& v) {
      AddRow({figure, Of(v), {}, {}, "game s/s", 0, ">= 500 game s/s", std::nullopt, 500.0});
    };
    if (!o.baseline.empty()) add(whole + " (baseline)", baseline.whole);
    add(whole, game.whole);
    if (!o.baseline.empty()) add(own + " (baseline)", baseline.own);
    add(own, game.own);
  }
  // Each round plays the levels with both builds, then runs the floor. The first build to meet a pipeline state
  // compiles it into Mesa's cache, which the other then finds warm: the two take turns at going first.
  struct Levels {
    std::vector<double> peak, ratio, growth;
  };
  Levels levels, baselineLevels;
  std::vector<double> levelFloor;
  auto playLevels = [&](const std::string& game, int seed, const char* who, Levels& into) {
    Run r = RunOnce({{game, "--autoplay", std::to_string(o.levels), "--seed", std::to_string(seed), "--data-dir",
                      TempDir("levels")},
                     warmEnv, "", "level_end:"});
    into.peak.push_back(peak(r));
    std::printf("  %sresident MiB at each level's end:", who);
    for (double m : r.rssAtMarks) std::printf(" %.0f", m);
    std::printf("\n");
    if (r.rssAtMarks.size() > 5) {
      double after5 = *std::max_element(r.rssAtMarks.begin() + 5, r.rssAtMarks.end());
      into.growth.push_back(after5 - r.rssAtMarks[4]);
    }
  };
  auto levelRatio = [](Levels& l, double floorMiB) {
    if (l.peak.back() > 0 && floorMiB > 0) l.ratio.push_back(l.peak.back() / floorMiB);
  };
  if (!o.quick && !o.headlessOnly && o.levelRuns > 0) {
    for (int i = 0; i < o.levelRuns; ++i) {
      const bool baselineFirst = !o.baseline.empty() && i % 2 == 0;
      if (baselineFirst) playLevels(o.baseline, i + 1, "baseline: ", baselineLevels);
      playLevels(o.game, i + 1, "", levels);
      if (!o.baseline.empty() && !baselineFirst) playLevels(o.baseline, i + 1, "baseline: ", baselineLevels);
      Run b = RunOnce({{o.bare, "--frames", "200"}, warmEnv, "", ""});
      levelFloor.push_back(b.peakMiB);
      if (!o.baseline.empty()) levelRatio(baselineLevels, b.peakMiB);
      levelRatio(levels, b.peakMiB);
    }
    const std::string figure = "peak memory, " + std::to_string(o.levels) + " rendered levels with ads";
    if (!o.baseline.empty()) {
      AddRow({figure + " (baseline)", Of(baselineLevels.peak), Of(levelFloor), Of(baselineLevels.ratio), "MiB", 1,
              "<= 1.35x", 1.35, std::nullopt});
    }
    AddRow({figure, Of(levels.peak), Of(levelFloor), Of(levels.ratio), "MiB", 1, "<= 1.35x", 1.35, std::nullopt});
  }

  std::printf("\n%-46s | %-30s | %-30s | %-24s | %s\n", "figure (min / median / max)", "game", "floor (bare SDL2+GL)",
              "ratio to the floor", "target");
  std::printf("%s\n", std::string(46 + 30 + 30 + 24 + 24, '-').c_str());
  for (const Row& r : rows) {
    std::string verdict;
    if (r.targetRatio && r.ratio.any) verdict = r.ratio.median <= *r.targetRatio ? " met" : " not met";
    if (r.targetAtLeast && r.game.any) verdict = r.game.median >= *r.targetAtLeast ? " met" : " not met";
    std::printf("%-46s | %-30s | %-30s | %-24s | %s%s\n", r.figure.c_str(), Cell(r.game, r.unit.c_str(), r.decimals).c_str(),
                Cell(r.floor, r.unit.c_str(), r.decimals).c_str(), Cell(r.ratio, "x", 2).c_str(), r.target.c_str(),
                verdict.c_str());
  }
  for (const Levels* l : {&baselineLevels, &levels}) {
    if (l->growth.empty()) continue;
    std::printf("growth after level 5%s (largest resident set after level 5 less the one at level 5): %s\n",
                l == &baselineLevels ? " (baseline)" : "", Cell(Of(l->growth), "MiB", 1).c_str());
  }
  std::error_code ec;
  for (const auto& d : scratch) fs::remove_all(d, ec);
  return 0;
}
