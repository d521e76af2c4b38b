#pragma once
// Shared by the video tests: the shipped clips and their known backdrop colours.
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace wc::testing {

struct ShippedClip {
  const char* name;
  std::uint8_t r, g, b;  // the backdrop colour the generator paints
};

inline const std::vector<ShippedClip>& ShippedClips() {
  static const std::vector<ShippedClip> clips = {
      {"videos/pebble_tumble.webm", 0x3B, 0xA7, 0xD9},
      {"videos/kite_harbor.webm", 0xE8, 0x74, 0x3B},
      {"videos/lantern_drift.webm", 0x5B, 0x3F, 0x8C},
  };
  return clips;
}

// The clips are 320x180 at 15 frames per second for 3 s.
constexpr int kClipWidth = 320;
constexpr int kClipHeight = 180;
constexpr int kClipFrames = 45;

// The colour at (x, y) of an RGBA8 picture `width` wide is within `tolerance` of (r, g, b) and opaque.
inline bool ColourNear(const std::vector<std::uint8_t>& rgba, int width, int x, int y, std::uint8_t r,
                       std::uint8_t g, std::uint8_t b, int tolerance = 10) {
  std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  if (i + 3 >= rgba.size()) return false;
  return std::abs(rgba[i] - r) <= tolerance && std::abs(rgba[i + 1] - g) <= tolerance &&
         std::abs(rgba[i + 2] - b) <= tolerance && rgba[i + 3] == 255;
}

}  // namespace wc::testing
