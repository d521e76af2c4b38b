#pragma once
// What a run of the game was asked to do, from the command line.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wc::app {

struct RunOptions {
  bool headless = false;
  bool fullscreen = false;
  int frames = -1;  // stop after this many frames; -1 runs until quit
  std::string scene;  // first scene; empty for the game's own first scene
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> configFile;
  std::optional<std::filesystem::path> traceFile;
  std::optional<std::filesystem::path> screenshotDir;
  std::vector<double> screenshotAt;  // game seconds of further pictures (with screenshotDir)
  std::vector<std::pair<std::string, std::string>> settings;  // --set key=value, in order
  std::optional<double> pauseAt;   // headless: game second at which the app goes to the background
  std::optional<double> resumeAt;  // and comes back
  int autoplayLevels = 0;          // > 0: the bot plays this many levels, then the run ends
  std::string botStrategy = "aim";
};

// $XDG_DATA_HOME/wendlecove (or ~/.local/share/wendlecove) unless overridden.
std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& overridden);
// $XDG_CONFIG_HOME/wendlecove/config.toml (or ~/.config/wendlecove/config.toml) unless overridden.
std::filesystem::path ResolveConfigFile(const std::optional<std::filesystem::path>& overridden);

}  // namespace wc::app
