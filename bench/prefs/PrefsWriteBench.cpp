// The cost of one persisted write: SetInt on a file store, committed before it returns.
// The store lives in a fresh folder under $TMPDIR (or /tmp); point TMPDIR at the disk to measure.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

fs::path MakeTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "wc-prefs-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The game's own load: a handful of keys, the same few rewritten over and over.
void BM_PersistedSetInt(benchmark::State& state) {
  const fs::path folder = MakeTempFolder();
  {
    auto store = wc::prefs::PrefsStore::Open(folder);
    const std::string keys[] = {"ClearedLevel", "TotalCoin", "ResultState", "InterstitialShowTimes"};
    for (const std::string& key : keys) store->SetInt(key, 0);
    // Each write is timed on its own too: the figure that matters is the median write, and the
    // occasional WAL checkpoint shows up in the 99th percentile rather than hiding in a mean.
    std::vector<double> micros;
    micros.reserve(1 << 16);
    std::int32_t value = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      store->SetInt(keys[value & 3], value);
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      ++value;
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
      state.counters["write_p50_us"] = micros[micros.size() / 2];
      state.counters["write_p99_us"] = micros[micros.size() * 99 / 100];
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PersistedSetInt)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
