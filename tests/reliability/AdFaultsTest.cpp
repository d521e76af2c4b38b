// A short ad soak for CI: random no-fills, slow loads, failed shows and closes during the transition, with an
// interstitial due after every level. tools/soak-ads runs the same for 2,000 levels and measures memory.
#include <gtest/gtest.h>

#include "tests/reliability/AdSoak.h"
#include "tests/reliability/GameProcess.h"

namespace wc::reliability {
namespace {

TEST(AdFaults, EveryLevelEndsInExactlyOneTitleLoadWithoutAStall) {
  const auto root = FreshFolder("ad-soak");
  SoakOptions options;
  options.levels = 120;
  options.seed = 99;
  SoakReport report = RunAdSoak(options, root);
  EXPECT_TRUE(report.finished) << report.Text();
  EXPECT_EQ(report.levels, options.levels) << report.Text();
  EXPECT_EQ(report.stalls, 0) << report.Text();
  EXPECT_EQ(report.resultsWithoutOneTitleLoad, 0) << report.Text();
  EXPECT_TRUE(report.sceneOrderProblems.empty()) << report.Text();
  EXPECT_EQ(report.errorLines, 0) << report.Text();
  // The faults really happened, and interstitials were still shown between them.
  EXPECT_GT(report.interstitialsShown, 0) << report.Text();
  EXPECT_GT(report.interstitialLoadFailures, 0) << report.Text();
  EXPECT_GT(report.interstitialShowFailures, 0) << report.Text();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace wc::reliability
