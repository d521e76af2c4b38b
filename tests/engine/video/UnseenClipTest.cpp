#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiTextureRegistry.h"
#include "engine/video/VideoComponents.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// A run without a display converts no picture and decodes no sound; a player there must still keep the same
// clock, loops, events and end as one whose pictures are drawn and whose sound is heard.
class UnseenClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVideoComponents(Context::Current().Get<ComponentRegistry>());
    ASSERT_TRUE(clips.made());
  }
  void TearDown() override {
    Context::Current().Get<AudioSystem>().Shutdown();
    Context::Current().Get<ui::UiTextureRegistry>().SetDrawn(true);
  }

  // What the game can see of a player at one moment.
  struct Moment {
    double time;
    std::int64_t frame;
    int loops;
    bool playing;
    bool audio;
    int ends;
    bool operator==(const Moment&) const = default;
  };
  struct Playback {
    std::vector<Moment> moments;
    std::vector<std::uint64_t> versions;              // currentFrame() now and then
    std::vector<std::vector<std::uint8_t>> pictures;
    std::uint64_t textureVersion = 0;
  };

  // Plays `clip` into a 160x90 texture through frames, a long stall, a pause and a stop, then another clip
  // is chosen. `seen`: the textures are drawn and a sound device may come (sound is decoded); otherwise the
  // run has neither.
  Playback Play(const std::string& clip, bool loop, bool seen) {
    auto& registry = Context::Current().Get<ui::UiTextureRegistry>();
    registry.SetDrawn(seen);
    if (!seen) Context::Current().Get<AudioSystem>().Start(/*headless=*/true);
    world.AddScene("V", R"({"objects": [{"name": "Promo", "components": [{"type": "VideoPlayer", "clip": ")" + clip +
                            R"(", "playOnAwake": false, "loop": )" + (loop ? "true" : "false") + "}]}]}");
    EXPECT_TRUE(world.Load("V"));
    VideoPlayer& v = *world.Find("Promo")->GetComponent<VideoPlayer>();
    const std::uint32_t texture = registry.Create("video", 160, 90, std::vector<std::uint8_t>(160 * 90 * 4, 0));
    v.SetTargetTexture(texture);
    Playback out;
    int ends = 0;
    v.loopPointReached += [&](VideoPlayer&) { ++ends; };
    auto note = [&] {
      out.moments.push_back({v.time(), v.frame(), v.loopCount(), v.isPlaying(), v.isAudioPlaying(), ends});
    };
    // Asked now and then only, so an unseen run converts only these.
    auto look = [&] {
      out.versions.push_back(v.currentFrame().version);
      out.pictures.push_back(v.currentFrame().rgba);
      // A drawn texture holds the same picture.
      if (seen && v.currentFrame().version > 0) {
        EXPECT_TRUE(registry.Find(texture)->pixels == out.pictures.back());
      }
    };
    v.Play();
    look();
    for (int i = 0; i < 60 * 8; ++i) {
      world.Step();
      if (i == 100) v.Advance(1.7);  // a stall across the loop point
      if (i == 200) v.Pause();
      if (i == 230) v.Play();
      note();
      if (i % 37 == 0) look();
    }
    v.Stop();
    // The last picture of the old clip stays up.
    v.SetClip(clip == "videos/cut.webm" ? "videos/good.webm" : "videos/cut.webm");
    note();
    look();
    out.textureVersion = registry.Find(texture)->version;
    registry.Remove(texture);
    return out;
  }

  TestWorld world;
  DamagedClips clips;
};

TEST_F(UnseenClipTest, AClipNobodySeesKeepsTheClockLoopsAndEventsAndShowsTheSamePicturesWhenAsked) {
  struct Case {
    const char* clip;
    bool loop;
  };
  for (const Case& c : {Case{"videos/good.webm", true}, Case{"videos/good.webm", false},
                        Case{"videos/scrambled.webm", true}, Case{"videos/cut.webm", false}}) {
    SCOPED_TRACE(std::string(c.clip) + (c.loop ? " looping" : ""));
    Playback seen = Play(c.clip, c.loop, true);
    Context::Current().Get<AudioSystem>().Shutdown();
    Playback unseen = Play(c.clip, c.loop, false);
    ASSERT_EQ(seen.moments.size(), unseen.moments.size());
    for (std::size_t i = 0; i < seen.moments.size(); ++i) {
      ASSERT_EQ(seen.moments[i], unseen.moments[i]) << "at step " << i;
    }
    EXPECT_EQ(seen.versions, unseen.versions);
    ASSERT_EQ(seen.pictures.size(), unseen.pictures.size());
    for (std::size_t i = 0; i < seen.pictures.size(); ++i) {
      EXPECT_TRUE(seen.pictures[i] == unseen.pictures[i]) << "look " << i;
    }
    // Only the drawn texture was written (where any picture showed: the scrambled clip has none).
    const bool showed = seen.versions.back() > 0;
    EXPECT_EQ(seen.textureVersion > 1, showed);
    EXPECT_EQ(unseen.textureVersion, 1u);
    if (showed) {
      EXPECT_EQ(unseen.pictures.back().size(), static_cast<std::size_t>(160 * 90 * 4));
    }
  }
}

TEST_F(UnseenClipTest, ASoundMeasuredIsAsLongAsTheDecodedOneOrRefusedTheSame) {
  for (const char* name : {"videos/good.webm", "videos/cut.webm", "videos/scrambled.webm"}) {
    SCOPED_TRACE(name);
    VideoDecoder d;
    std::string openError;
    ASSERT_TRUE(d.Open(Assets::Path(name), openError)) << openError;
    for (auto [rate, channels] : {std::pair{44100, 2}, std::pair{48000, 1}, std::pair{22050, 2}}) {
      std::vector<std::int16_t> samples;
      std::string decodeError, measureError;
      const bool decoded = d.DecodeSound(rate, channels, samples, decodeError);
      std::size_t frames = 12345;
      const bool measured = d.MeasureSound(rate, channels, frames, measureError);
      EXPECT_EQ(decoded, measured) << rate << " Hz x " << channels;
      EXPECT_EQ(decodeError, measureError);
      EXPECT_EQ(frames, samples.size() / static_cast<std::size_t>(channels)) << rate << " Hz x " << channels;
    }
  }
}

}  // namespace
}  // namespace wc::testing
