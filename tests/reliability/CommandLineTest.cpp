// The command line as a player's shell gives it: every number setting outside its range, a seed past the
// seed's range, empty and odd folder and file names, a data folder too long for SQLite. Each is refused
// before the game starts, in one line naming what is wrong, with exit code 2.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/reliability/GameProcess.h"

namespace wc::reliability {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Refused {
  std::vector<std::string> arguments;
  std::string message;  // the whole line after "wendlecove: "
};

ProcessResult RunTool(const std::vector<std::string>& arguments, const fs::path& output) {
  GameProcess tool(arguments, output);
  return tool.Wait(30s);
}

TEST(CommandLine, OutOfRangeNumbersAndOddNamesAreRefusedWithExitCode2) {
  const fs::path work = FreshFolder("command-line");
  const std::string data = (work / "data").string();
  fs::create_directories(work / "folder");
  ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
  std::ofstream(work / "config.toml") << "[engine]\nfixed_delta_time = 0\n";
  const std::string step = "setting 'engine.fixed_delta_time' must be from 0.005 to 0.05, not ";
  const std::string seed = "setting 'engine.random_seed' must be from 0 to 4294967295, not ";
  const std::vector<Refused> cases = {
      {{"--set", "engine.fixed_delta_time=0"}, "--set: " + step + "0"},
      {{"--set", "engine.fixed_delta_time=-1"}, "--set: " + step + "-1"},
      {{"--set", "engine.fixed_delta_time=1e-300"}, "--set: " + step + "1e-300"},
      {{"--set", "engine.fixed_delta_time=1"}, "--set: " + step + "1"},
      {{"--set", "engine.fixed_delta_time=10"}, "--set: " + step + "10"},
      {{"--set", "engine.fixed_delta_time=nan"}, "--set: setting 'engine.fixed_delta_time' must be a finite number"},
      {{"--set", "engine.fixed_delta_time=inf"}, "--set: setting 'engine.fixed_delta_time' must be a finite number"},
      {{"--config", (work / "config.toml").string()}, (work / "config.toml").string() + ": " + step + "0"},
      {{"--seed", "99999999999999999999"}, "--seed: " + seed + "99999999999999999999"},
      {{"--seed", "-1"}, "--seed: " + seed + "-1"},
      {{"--set", "engine.random_seed=99999999999999999999"}, "--set: " + seed + "99999999999999999999"},
      {{"--set", "ui.screen_width=3000000000"},
       "--set: setting 'ui.screen_width' must be from 1 to 16384, not 3000000000"},
      {{"--set", "ui.screen_height=0"}, "--set: setting 'ui.screen_height' must be from 1 to 16384, not 0"},
      {{"--set", "ads.fill_rate=1.5"}, "--set: setting 'ads.fill_rate' must be from 0 to 1, not 1.5"},
      {{"--data-dir", ""}, "the data folder name is empty"},
      {{"--config", ""}, "--config: the settings file name is empty"},
      {{"--config", (work / "missing.toml").string()},
       "--config: the settings file " + (work / "missing.toml").string() + " does not exist"},
      {{"--config", (work / "folder").string()},
       "--config: the settings file " + (work / "folder").string() + " is not a regular file"},
      {{"--config", (work / "fifo").string()},
       "--config: the settings file " + (work / "fifo").string() + " is not a regular file"},
  };
  for (const Refused& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--frames", "1"};
    if (c.arguments[0] != "--data-dir") arguments.insert(arguments.end(), {"--data-dir", data});
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProcessResult result = RunTool(arguments, work / "out");
    EXPECT_TRUE(result.Exited(2)) << c.arguments.back() << ": " << result.Describe();
    EXPECT_EQ(result.err, "wendlecove: " + c.message + "\n") << c.arguments.back();
  }
  EXPECT_FALSE(fs::exists(work / "data")) << "a refused start wrote to the data folder";
}

// The longest data folder SQLite can hold the save files in plays; one byte more is refused up front rather
// than met by SQLite's "unable to open database file".
TEST(CommandLine, TheLongestDataFolderPlaysAndALongerOneIsRefused) {
  const fs::path work = FreshFolder("long-path");
  constexpr std::size_t kLongest = 483;
  fs::path longest = work;
  while (longest.native().size() + 1 + 200 < kLongest) longest /= std::string(200, 'p');
  longest /= std::string(kLongest - longest.native().size() - 1, 'q');
  ASSERT_EQ(longest.native().size(), kLongest);
  ProcessResult plays = RunGameProcess(GameRun(longest, {}, 1), work / "plays");
  EXPECT_TRUE(plays.Exited(0)) << plays.Describe();
  EXPECT_TRUE(fs::exists(longest / "prefs.sqlite3"));

  const fs::path tooLong = longest.native() + "q";
  ProcessResult refused = RunGameProcess(GameRun(tooLong, {}, 1), work / "refused");
  EXPECT_TRUE(refused.Exited(2)) << refused.Describe();
  EXPECT_EQ(refused.err, "wendlecove: the data folder path " + tooLong.string() + " is 484 bytes long; SQLite "
                         "opens the save files only when it is at most 483\n");
}

}  // namespace
}  // namespace wc::reliability
