// One analytics event logged on the main thread (the durable outbox write included), and one remote value
// read as the game's readers do it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "game/services/RemoteConfigDataSet.h"
#include "sdk/analytics/OutboxAnalyticsService.h"

namespace {

using namespace wc;

void BM_LogAnalyticsEvent(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  std::string pattern = (std::filesystem::temp_directory_path() / "wc-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  {
    // The service lives in this inner block so that it is destroyed before its folder is removed
    // below.
    sdk::OutboxOptions options;
    options.file = std::filesystem::path(pattern) / sdk::kAnalyticsOutboxFile;
    options.limit = 1'000'000'000;
    sdk::OutboxAnalyticsService service(options);
    int level = 0;
    // The level goes up with each event, so no two carry the same text; building that string and
    // the parameter list is part of the time.
    for (auto _ : state) service.LogEvent(sdk::kEventLevelEnd, {{"level", std::to_string(++level)}});
  }
  // mkdtemp replaced the X's in place, so the pattern now holds the real folder's path.
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_LogAnalyticsEvent)->Unit(benchmark::kMicrosecond);

void BM_ReadRemoteInt(benchmark::State& state) {
  // Built once outside the loop, so only the read is timed.
  RemoteConfigDataSet<int> record{"InterstitialFirstShow", 3};
  for (auto _ : state) benchmark::DoNotOptimize(record.Value.Get());
}
BENCHMARK(BM_ReadRemoteInt);

void BM_ReadRemoteListMembership(benchmark::State& state) {
  RemoteConfigDataSet<std::vector<int>> record{"ConversionPlayTimes", {5, 10, 15, 20, 30}};
  int level = 0;
  // Levels run 1 to 39, then 0, and round again; with the default list, 5 of every 40 lookups hit.
  for (auto _ : state) benchmark::DoNotOptimize(record.Value.Contains(++level % 40));
}
BENCHMARK(BM_ReadRemoteListMembership);

}  // namespace

BENCHMARK_MAIN();
