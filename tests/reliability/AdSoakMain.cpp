// wc_ad_soak: the 2,000-level headless soak under random ad faults (tools/soak-ads runs it). Prints its figures;
// exits 1 when a level stalls, a result scene is not followed by exactly one title load, the run does not
// finish, or resident memory keeps growing after the first 100 levels.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/reliability/AdSoak.h"
#include "tests/reliability/GameProcess.h"

int main(int argc, char** argv) {
  using namespace wc::reliability;
  SoakOptions options;
  std::filesystem::path work;
  double allowedGrowthMb = 2.0;  // per 1,000 levels after level 100
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--levels") options.levels = std::stoi(value);
    else if (flag == "--seed") options.seed = static_cast<std::uint32_t>(std::stoul(value));
    else if (flag == "--fill-rate") options.fillRate = std::stod(value);
    else if (flag == "--show-fail-rate") options.showFailRate = std::stod(value);
    else if (flag == "--load-latency-ms") options.loadLatencyMs = std::stoi(value);
    else if (flag == "--close-delay") options.closeDelaySeconds = std::stod(value);
    else if (flag == "--allowed-growth-mb") allowedGrowthMb = std::stod(value);
    else if (flag == "--work") work = value;
    else {
      std::cerr << "wc_ad_soak: unknown option " << flag << "\n";
      return 2;
    }
  }
  if (work.empty()) work = FreshFolder("soak");
  std::cout << "ad soak: " << options.levels << " levels, seed " << options.seed << ", fill rate " << options.fillRate
            << ", show fail rate " << options.showFailRate << ", load latency " << options.loadLatencyMs
            << " ms, close delay " << options.closeDelaySeconds << " s; work folder " << work.string() << "\n"
            << std::flush;
  SoakReport report = RunAdSoak(options, work);
  std::cout << report.Text();
  const double growthMb = report.MemoryGrowthPerThousandLevels(100) / 1024.0;
  const bool flat = report.levels <= 100 || growthMb <= allowedGrowthMb;
  const bool ok = report.finished && report.stalls == 0 && report.resultsWithoutOneTitleLoad == 0 &&
                  report.sceneOrderProblems.empty() && report.levels == options.levels && flat;
  std::cout << (ok ? "PASS" : "FAIL") << (flat ? "" : " (memory grows)") << "\n";
  return ok ? 0 : 1;
}
