// The pictures this build decodes match FFmpeg's: tools/videos/make_reference_frames.sh wrote what FFmpeg's VP9
// decoder and RGBA conversion make of a shipped clip, and the game's own decoder must give the same pictures.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Assets.h"
#include "engine/video/VideoDecoder.h"
#include "tests/engine/video/VideoTestSupport.h"

namespace wc::testing {
namespace {

struct Reference {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

Reference LoadReference(int frame) {
  char name[64];
  std::snprintf(name, sizeof(name), "/pebble_tumble-%03d.png", frame);
  const std::string path = std::string(WC_VIDEO_FIXTURES) + name;
  Reference ref;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &ref.width, &ref.height, &channels, 4);
  if (pixels) ref.rgba.assign(pixels, pixels + static_cast<std::size_t>(ref.width) * ref.height * 4);
  stbi_image_free(pixels);
  return ref;
}

TEST(ReferenceFrames, DecodedPicturesAreFfmpegsByteForByte) {
  VideoDecoder d;
  std::string error;
  ASSERT_TRUE(d.Open(Assets::Path("videos/pebble_tumble.webm"), error)) << error;
  int frame = -1;
  int compared = 0;
  for (int wanted : {0, 17, 44}) {
    while (frame < wanted) {
      ASSERT_TRUE(d.DecodeNext(error)) << "frame " << frame + 1 << ": " << error;
      d.PresentAhead();
      ++frame;
    }
    SCOPED_TRACE("frame " + std::to_string(frame));
    Reference ref = LoadReference(frame);
    ASSERT_EQ(ref.width, kClipWidth);
    ASSERT_EQ(ref.height, kClipHeight);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(d.ConvertShown(kClipWidth, kClipHeight, rgba, error)) << error;
    ASSERT_EQ(rgba.size(), ref.rgba.size());
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      const int diff = std::abs(rgba[i] - ref.rgba[i]);
      differing += diff != 0;
      worst = std::max(worst, diff);
    }
    // Both decoders make the same planes (VP9 decoding is exact) and convert them with the same fixed point.
    EXPECT_EQ(differing, 0u) << "largest difference " << worst;
    ++compared;
  }
  EXPECT_EQ(compared, 3);
}

}  // namespace
}  // namespace wc::testing
