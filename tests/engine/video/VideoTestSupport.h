#pragma once
// Shared by the video tests: the shipped clips and their known backdrop colours, and damaged copies of one.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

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

// A scratch asset folder, the asset root while it lives, holding videos/good.webm (a copy of a shipped clip)
// and copies damaged in every way a file arrives damaged: cut after its header (header_only) or after a third
// (cut), bytes changed all through its clusters (scrambled), no clip at all (noise, text, empty).
class DamagedClips {
 public:
  DamagedClips() {
    std::vector<char> good = ReadAll(Assets::Path("videos/kite_harbor.webm"));
    dir_ = std::filesystem::temp_directory_path() / ("wc_video_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "videos");
    Write("good.webm", good);
    Write("header_only.webm", std::vector<char>(good.begin(), good.begin() + std::min<std::size_t>(400, good.size())));
    Write("cut.webm", std::vector<char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3)));
    std::vector<char> scrambled = good;
    for (std::size_t i = 600; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] * 31 + 17);
    Write("scrambled.webm", scrambled);
    std::vector<char> noise(20000);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + (i >> 5));
    Write("noise.webm", noise);
    std::ofstream(dir_ / "videos" / "text.webm") << "not a video at all";
    Write("empty.webm", {});
    oldRoot_ = Assets::Root();
    Assets::SetRoot(dir_);
  }
  ~DamagedClips() {
    Assets::SetRoot(oldRoot_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  DamagedClips(const DamagedClips&) = delete;
  DamagedClips& operator=(const DamagedClips&) = delete;
  // Whether the shipped clip was there to copy.
  bool made() const { return std::filesystem::file_size(dir_ / "videos" / "good.webm") > 10000; }

 private:
  static std::vector<char> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write(const char* name, const std::vector<char>& bytes) {
    std::ofstream(dir_ / "videos" / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path dir_, oldRoot_;
};

}  // namespace wc::testing
