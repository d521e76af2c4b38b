// The command line as a player types it: the built binary as a child process.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/reliability/GameProcess.h"

namespace wc::testing {
namespace {

using reliability::GameProcess;
using reliability::ProcessResult;

ProcessResult RunGame(const std::vector<std::string>& arguments, const std::filesystem::path& outputDir) {
  GameProcess game(arguments, outputDir);
  return game.Wait(std::chrono::seconds(60));
}

int Lines(const std::string& text) {
  std::istringstream in(text);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// A number out of range is one short line naming the option, not CLI11's range with its 300-digit bound.
TEST(CommandLine, ANumberOutOfRangeIsOneShortLine) {
  const auto dir = reliability::FreshFolder("cli-range");
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{"--frames", "-1"}, "--frames: -1 is not a number of frames (a whole number, 0 or more)"},
      {{"--autoplay", "0"}, "--autoplay: 0 is not a number of levels (a whole number, 1 or more)"},
      {{"--frames", "many"}, "--frames: many is not a number of frames"},
  };
  for (const Case& c : cases) {
    ProcessResult result = RunGame(c.arguments, dir);
    EXPECT_TRUE(result.Exited(2)) << result.Describe();
    EXPECT_EQ(Lines(result.err), 1) << result.err;
    EXPECT_LT(result.err.size(), 160u) << result.err;
    EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
  }
  std::filesystem::remove_all(dir);
}

// --data-dir may follow the save-data commands as well as precede them.
TEST(CommandLine, PlayOptionsMayFollowASubcommand) {
  const auto dir = reliability::FreshFolder("cli-order");
  const std::string data = (dir / "data").string();
  EXPECT_TRUE(RunGame({"prefs", "set", "TotalCoin", "5", "--data-dir", data}, dir).Exited(0));
  ProcessResult got = RunGame({"prefs", "get", "TotalCoin", "--data-dir", data}, dir);
  EXPECT_TRUE(got.Exited(0)) << got.Describe();
  EXPECT_EQ(got.out, "5\n");
  EXPECT_EQ(RunGame({"--data-dir", data, "prefs", "get", "TotalCoin"}, dir).out, "5\n");
  EXPECT_TRUE(RunGame({"events", "--data-dir", data}, dir).Exited(0));
  std::filesystem::remove_all(dir);
}

// Ten seconds of headless play fit on a screen at the default level; the debug level shows the per-object lines.
TEST(CommandLine, AHeadlessRunFitsOnAScreenUnlessDebugLinesAreAsked) {
  const auto dir = reliability::FreshFolder("cli-quiet");
  const std::vector<std::string> run = {"--headless", "--frames", "600", "--seed", "1",
                                        "--data-dir", (dir / "data").string(), "--set", "notifications.desktop=false"};
  ProcessResult quiet = RunGame(run, dir);
  ASSERT_TRUE(quiet.Exited(0)) << quiet.Describe();
  EXPECT_LE(Lines(quiet.err), 24) << quiet.err;
  EXPECT_EQ(quiet.err.find("] enter"), std::string::npos) << quiet.err;
  EXPECT_NE(quiet.err.find("[info] Played 600 frames, 10.0 game seconds; scenes: LoadingScene"), std::string::npos)
      << quiet.err;

  std::vector<std::string> debug = run;
  debug.insert(debug.end(), {"--set", "log.level=debug"});
  ProcessResult chatty = RunGame(debug, dir);
  ASSERT_TRUE(chatty.Exited(0)) << chatty.Describe();
  EXPECT_NE(chatty.err.find("[debug] enter"), std::string::npos) << chatty.err;
  EXPECT_GT(Lines(chatty.err), Lines(quiet.err));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wc::testing
