// A page's arguments: the few play options its address may carry (pre.js turns the address and config.json
// into them). A wrong one is reported and left out, and the game starts anyway: a link may carry anything.
// No general command-line parser is linked in, as the page pays for every function it runs before its first
// frame.
#include <charconv>
#include <iostream>
#include <limits>
#include <string_view>

#include "app/LaunchArguments.h"

namespace wc::app {
namespace {

std::optional<int> WholeNumber(std::string_view text, int least) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < least) return std::nullopt;
  return value;
}

// As the desktop says it ("--autoplay: 0 is not a number of levels ..."), and that the game goes on.
void LeftOut(std::string_view flag, std::string_view value, std::string_view why) {
  std::cerr << "wendlecove: " << flag << ": " << value << (value.empty() ? "" : " ") << why << " (left out)\n";
}

}  // namespace

std::optional<int> ReadLaunchArguments(int argc, char** argv, LaunchArguments& arguments) {
  RunOptions& options = arguments.options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) {
      LeftOut(flag, "", "has no value");
      break;
    }
    const std::string_view value = argv[++i];
    if (flag == "--data-dir") {
      options.dataDir = std::string(value);
    } else if (flag == "--set") {
      arguments.sets.emplace_back(value);
    } else if (flag == "--seed") {
      arguments.seed = std::string(value);
    } else if (flag == "--scene") {
      options.scene = std::string(value);
    } else if (flag == "--autoplay") {
      if (auto levels = WholeNumber(value, 1)) options.autoplayLevels = *levels;
      else LeftOut(flag, value, "is not a number of levels (a whole number, 1 or more)");
    } else if (flag == "--frames") {
      if (auto frames = WholeNumber(value, 0)) options.frames = *frames;
      else LeftOut(flag, value, "is not a number of frames (a whole number, 0 or more)");
    } else if (flag == "--bot") {
      if (value == "aim" || value == "random" || value == "miss" || value == "follow") options.botStrategy = value;
      else LeftOut(flag, value, "is not a way the bot plays (aim, random, miss or follow)");
    } else {
      LeftOut(flag, value, "means nothing to the game");
    }
  }
  if (auto problem = SettleDataDir(options)) {
    std::cerr << "wendlecove: " << *problem << "\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace wc::app
