#include "engine/prefs/StoreFile.h"

#include <ctime>
#include <system_error>

#include "engine/prefs/PrefsStore.h"

namespace wc::prefs {
namespace fs = std::filesystem;

namespace {

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// A name is free only when neither it nor any sibling name derived from it exists, so that a kept-aside
// database never lands next to someone else's -wal file.
bool NameIsFree(const fs::path& candidate) {
  if (Exists(candidate)) return false;
  for (const char* suffix : kSiblingSuffixes) {
    if (Exists(WithSuffix(candidate, suffix))) return false;
  }
  return true;
}

void Rename(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    throw PrefsError("prefs: could not move " + from.string() + " aside to " + to.string() + ": " + ec.message());
  }
}

}  // namespace

std::string UtcStamp(std::chrono::system_clock::time_point when) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return std::string(text, length);
}

fs::path MoveAside(const fs::path& file, std::chrono::system_clock::time_point when) {
  const std::string base = file.string() + ".corrupt-" + UtcStamp(when);
  fs::path aside = base;
  for (int n = 2; !NameIsFree(aside); ++n) {
    if (n > 1000) throw PrefsError("prefs: no free name to move " + file.string() + " aside to (tried " + base + ")");
    aside = base + "-" + std::to_string(n);
  }
  Rename(file, aside);
  // A stale -wal or -journal left next to the fresh store would be replayed into it, so the siblings go too.
  for (const char* suffix : kSiblingSuffixes) {
    fs::path sibling = WithSuffix(file, suffix);
    if (Exists(sibling)) Rename(sibling, WithSuffix(aside, suffix));
  }
  return aside;
}

}  // namespace wc::prefs
