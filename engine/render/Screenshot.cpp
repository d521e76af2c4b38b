/*
 * Builds file paths from a scene name, with a counter or the game time, and writes pixels out as
 * PNG. The path functions create nothing on disk; WriteScreenshotPng makes the parent folders when
 * given the chosen path. Both path functions clean the scene name through SafeSceneName.
 */
#include "engine/render/Screenshot.h"

#include <cstdio>

#include <stb/stb_image_write.h>

#include <system_error>

#include "engine/core/Log.h"

namespace wc {

bool WriteScreenshotPng(const std::filesystem::path& file, int width, int height,
                        const std::vector<std::uint8_t>& rgbaBottomUp) {
  // The sides are widened before multiplying so the product cannot overflow int; a 2 by 2 picture
  // needs 16 bytes.
  if (width <= 0 || height <= 0 ||
      rgbaBottomUp.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    Log::Error("Screenshot not written: the picture has the wrong size");
    return false;
  }
  std::error_code ec;
  // The error code only stops a throw; if the folder is still absent, the write below fails and
  // logs it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Start at the last row and step backwards: the file's first row is the picture's top.
  const std::uint8_t* lastRow = rgbaBottomUp.data() + static_cast<std::size_t>(height - 1) * width * 4;
  int ok = stbi_write_png(file.string().c_str(), width, height, 4, lastRow, -width * 4);
  if (!ok) {
    Log::Error("Screenshot not written: cannot write " + file.string());
    return false;
  }
  Log::Info("Screenshot written: " + file.string());
  return true;
}

namespace {
std::string SafeSceneName(const std::string& sceneName) {
  std::string safe;
  for (char c : sceneName) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    safe += ok ? c : '_';
  }
  if (safe.empty()) safe = "frame";
  return safe;
}
}  // namespace

std::filesystem::path TimedScreenshotPath(const std::filesystem::path& dir, double gameSeconds,
                                          const std::string& sceneName) {
  char seconds[32];
  // Width six counts the point and decimals, so 4.5 gives 004.50; negative times become 000.00.
  std::snprintf(seconds, sizeof seconds, "%06.2f", gameSeconds < 0 ? 0.0 : gameSeconds);
  return dir / ("at-" + std::string(seconds) + "s-" + SafeSceneName(sceneName) + ".png");
}

std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir, const std::string& sceneName) {
  const std::string safe = SafeSceneName(sceneName);
  for (int n = 1;; ++n) {
    auto p = dir / (safe + "-" + std::to_string(n) + ".png");
    std::error_code ec;
    // Until that file is written, another call returns the same path.
    if (!std::filesystem::exists(p, ec)) return p;
  }
}

}  // namespace wc
