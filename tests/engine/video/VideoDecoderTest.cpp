/*
 * Runs VideoDecoder directly on the shipped clips, without a world or a player. The calls follow
 * the decoder's order: Open, then DecodeNext to get a picture ahead, PresentAhead to make it the
 * shown one, and ConvertShown to turn that into RGBA at a chosen size. Sound is decoded
 * separately, in one call for the whole track.
 */
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/video/VideoDecoder.h"
#include "tests/engine/video/VideoTestSupport.h"

namespace wc::testing {
namespace {

TEST(VideoDecoder, EveryShippedClipDecodesAllItsFramesAtItsSize) {
  for (const ShippedClip& clip : ShippedClips()) {
    SCOPED_TRACE(clip.name);
    VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(Assets::Path(clip.name), error)) << error;
    EXPECT_EQ(d.width(), kClipWidth);
    EXPECT_EQ(d.height(), kClipHeight);
    EXPECT_NEAR(d.frameRate(), 15.0, 0.01);
    EXPECT_NEAR(d.duration(), 3.0, 0.1);
    EXPECT_TRUE(d.hasSound());

    int frames = 0;
    // Below zero, so the first picture at time 0 also counts as later.
    double lastTime = -1;
    std::vector<std::uint8_t> rgba;
    while (d.DecodeNext(error)) {
      EXPECT_GT(d.aheadTime(), lastTime);
      lastTime = d.aheadTime();
      d.PresentAhead();
      ++frames;
    }
    // DecodeNext returns false both at the end and on failure; only an empty error tells that the
    // clip ended normally.
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(frames, kClipFrames);
    // The last of 45 pictures starts at 44 / 15 = 2.93 s, one picture short of the full 3 s.
    EXPECT_NEAR(lastTime, (kClipFrames - 1) / 15.0, 0.02);
    ASSERT_TRUE(d.ConvertShown(kClipWidth, kClipHeight, rgba, error)) << error;
    EXPECT_EQ(rgba.size(), static_cast<std::size_t>(kClipWidth * kClipHeight * 4));
    EXPECT_TRUE(ColourNear(rgba, kClipWidth, 4, 4, clip.r, clip.g, clip.b));

    // Back at the start, the same first picture comes again.
    ASSERT_TRUE(d.Rewind(error)) << error;
    ASSERT_TRUE(d.DecodeNext(error)) << error;
    EXPECT_NEAR(d.aheadTime(), 0.0, 1e-3);
  }
}

TEST(VideoDecoder, ScalesToAnyOutputSize) {
  VideoDecoder d;
  std::string error;
  ASSERT_TRUE(d.Open(Assets::Path("videos/kite_harbor.webm"), error)) << error;
  ASSERT_TRUE(d.DecodeNext(error));
  d.PresentAhead();
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(d.ConvertShown(64, 100, rgba, error)) << error;
  EXPECT_EQ(rgba.size(), 64u * 100u * 4u);
  EXPECT_TRUE(ColourNear(rgba, 64, 1, 1, 0xE8, 0x74, 0x3B));
  // A side of zero or one above kMaxSide is refused, even with a picture ready to convert.
  EXPECT_FALSE(d.ConvertShown(0, 10, rgba, error));
  EXPECT_FALSE(d.ConvertShown(VideoDecoder::kMaxSide + 1, 10, rgba, error));
}

TEST(VideoDecoder, SoundTrackDecodesToTheRequestedLayout) {
  VideoDecoder d;
  std::string error;
  ASSERT_TRUE(d.Open(Assets::Path("videos/lantern_drift.webm"), error)) << error;
  std::vector<std::int16_t> samples;
  ASSERT_TRUE(d.DecodeSound(44100, 2, samples, error)) << error;
  EXPECT_EQ(samples.size() % 2, 0u);
  // Samples are interleaved, so the count is divided by the two channels before the rate: 264600
  // values are 3.0 s.
  EXPECT_NEAR(static_cast<double>(samples.size()) / 2 / 44100, 3.0, 0.1);
  int loudest = 0;
  for (auto s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  EXPECT_GT(loudest, 3000);  // the jingle is there, not silence
}

}  // namespace
}  // namespace wc::testing
