#pragma once
// PNG files of rendered frames.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wc {

// Writes RGBA pixels given bottom row first (as GL reads them) as a PNG with the top row first. False (and an
// error line) on a wrong size or a write failure.
bool WriteScreenshotPng(const std::filesystem::path& file, int width, int height,
                        const std::vector<std::uint8_t>& rgbaBottomUp);

// <dir>/<scene>-<n>.png with the first n that is free; characters outside [A-Za-z0-9_-] in the scene name
// become '_' so a scene name cannot leave the folder.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir, const std::string& sceneName);
// <dir>/at-<seconds>s-<scene>.png, the seconds with two decimals and at least three digits before the point
// ("at-004.50s-GameScene.png"), so the files of one run sort by time.
std::filesystem::path TimedScreenshotPath(const std::filesystem::path& dir, double gameSeconds,
                                          const std::string& sceneName);

}  // namespace wc
