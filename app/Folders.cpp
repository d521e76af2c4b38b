#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "app/RunOptions.h"

namespace wc::app {
namespace {

// $HOME, else the home the password database gives this user; never the working folder, which would scatter
// save data wherever the game happened to be started.
std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
#ifndef __EMSCRIPTEN__
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    return entry->pw_dir;
  }
#endif
  throw FolderError("no home folder is known (HOME is not set and the user has none in the password database); "
                    "give the folder with --data-dir, or set HOME or XDG_DATA_HOME");
}

std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  return HomeFolder() / fallbackUnderHome;
}

}  // namespace

std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& overridden) {
  if (overridden) return *overridden;
  return XdgFolder("XDG_DATA_HOME", ".local/share") / "wendlecove";
}

std::filesystem::path ResolveConfigFile(const std::optional<std::filesystem::path>& overridden) {
  if (overridden) return *overridden;
  // Without a home there is no default settings file, which is no reason to stop.
  try {
    return XdgFolder("XDG_CONFIG_HOME", ".config") / "wendlecove" / "config.toml";
  } catch (const FolderError&) {
    return {};
  }
}

std::optional<std::string> SettleDataDir(RunOptions& options) {
  try {
    options.dataDir = ResolveDataDir(options.dataDir);
  } catch (const FolderError& e) {
    return e.what();
  }
  return CheckDataDir(*options.dataDir);
}

std::optional<std::string> CheckDataDir(const std::filesystem::path& dataDir) {
  if (dataDir.empty()) return "the data folder name is empty";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(dataDir, ec);
  if (ec) return "cannot use the data folder " + dataDir.string() + ": " + ec.message();
  const std::size_t length = absolute.native().size();
  if (length > kLongestDataDirBytes) {
    return "the data folder path " + absolute.string() + " is " + std::to_string(length) +
           " bytes long; SQLite opens the save files only when it is at most " + std::to_string(kLongestDataDirBytes);
  }
  return std::nullopt;
}

std::optional<std::string> CheckConfigFile(const std::filesystem::path& file) {
  if (file.empty()) return "the settings file name is empty";
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return "the settings file " + file.string() + " does not exist";
  // A folder, a FIFO (which would block the start until someone writes to it), a device: not a file to read.
  if (!std::filesystem::is_regular_file(status)) return "the settings file " + file.string() + " is not a regular file";
  return std::nullopt;
}

}  // namespace wc::app
