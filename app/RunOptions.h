#pragma once
// What a run of the game was asked to do, from the command line.
#include <filesystem>
#include <optional>
#include <stdexcept>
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
  std::string botPresent = "open";  // what the bot takes when a present is offered: open, double
};

// No folder can be found for the save data.
class FolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_DATA_HOME/wendlecove (or ~/.local/share/wendlecove) unless overridden; `~` is $HOME, else the user's
// home in the password database. Throws FolderError when there is neither.
std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& overridden);
// $XDG_CONFIG_HOME/wendlecove/config.toml (or ~/.config/wendlecove/config.toml) unless overridden; empty
// when no home is known.
std::filesystem::path ResolveConfigFile(const std::optional<std::filesystem::path>& overridden);

// SQLite takes file paths up to 512 bytes, and the longest file the game keeps in the data folder is
// "/attribution.sqlite3-journal" (28 bytes): the folder's absolute path must leave room for it.
inline constexpr std::size_t kLongestDataDirBytes = 511 - 28;
// Why a data folder (given or default) cannot hold the save data, or nothing when it can: an empty name, a
// path too long for SQLite.
std::optional<std::string> CheckDataDir(const std::filesystem::path& dataDir);
// Sets options.dataDir to the folder the save data goes to (ResolveDataDir); why it cannot be used
// (FolderError, CheckDataDir), or nothing when it can.
std::optional<std::string> SettleDataDir(RunOptions& options);
// Why a settings file named on the command line cannot be read: missing, a folder, a FIFO or a device.
std::optional<std::string> CheckConfigFile(const std::filesystem::path& file);

}  // namespace wc::app
