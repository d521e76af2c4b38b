#pragma once
// A long headless autoplay run with the house ads failing at random (no fill, slow loads, failed shows,
// interstitials closed while the scene transition is still up) and an interstitial due after every level.
// It watches the run from outside: scene loads and game time from the trace, resident memory from /proc.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace wc::reliability {

struct SoakOptions {
  int levels = 2000;
  std::uint32_t seed = 7;
  double fillRate = 0.6;
  double showFailRate = 0.25;
  int loadLatencyMs = 2500;        // longer than a transition, so loads finish mid-transition
  double closeDelaySeconds = 0.4;  // the bot closes interstitials while the transition overlay is up
  double stallGameSeconds = 120;   // a level that takes longer than this (normal is about 10) is a stall
  double stallWallSeconds = 20;    // no scene load for this long in wall time is a stall
};

struct SoakReport {
  bool finished = false;   // the game printed its summary and exited 0
  std::string summary;     // its summary line
  std::string failure;     // why it did not finish
  int levels = 0;          // result scenes loaded
  int stalls = 0;
  double longestLevelGameSeconds = 0;
  int resultsWithoutOneTitleLoad = 0;  // result scenes not followed by exactly one title load
  std::vector<std::string> sceneOrderProblems;  // the first few, for the message
  int interstitialsShown = 0, interstitialLoadFailures = 0, interstitialShowFailures = 0;
  int errorLines = 0;
  std::vector<std::string> firstErrors;
  std::vector<std::pair<int, long>> memory;  // (levels played, resident kilobytes), sampled as it runs
  double wallSeconds = 0;
  double gameSeconds = 0;

  // Resident memory when `level` levels were played: the first sample at or after it.
  long MemoryAt(int level) const;
  // Largest minus smallest resident memory from `fromLevel` on.
  long MemorySpreadFrom(int fromLevel) const;
  // Growth of resident memory from `fromLevel` on, in kilobytes per 1,000 levels (least squares).
  double MemoryGrowthPerThousandLevels(int fromLevel) const;
  std::string Text() const;  // the figures, one per line
};

SoakReport RunAdSoak(const SoakOptions& options, const std::filesystem::path& workDir);

}  // namespace wc::reliability
