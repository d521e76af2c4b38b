#include <cstdlib>

#include "app/RunOptions.h"

namespace wc::app {
namespace {
std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / fallbackUnderHome;
}
}  // namespace

std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& overridden) {
  if (overridden) return *overridden;
  return XdgFolder("XDG_DATA_HOME", ".local/share") / "wendlecove";
}

std::filesystem::path ResolveConfigFile(const std::optional<std::filesystem::path>& overridden) {
  if (overridden) return *overridden;
  return XdgFolder("XDG_CONFIG_HOME", ".config") / "wendlecove" / "config.toml";
}

}  // namespace wc::app
