/*
 * Plays shipped clips through a VideoPlayer in a stepped world and checks its clock, picture
 * number, loop events, sound and target texture. Load builds a one-object scene from JSON fields;
 * the test then moves time with world.Step or StepSeconds, or calls Advance for a single long
 * jump. Expected values follow from the clips' 3 s length and 15 pictures per second. The audio
 * system runs headless throughout, so voices can be counted without a device.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiTextureRegistry.h"
#include "engine/video/VideoComponents.h"
#include "engine/video/VideoPlayer.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVideoComponents(Context::Current().Get<ComponentRegistry>());
    // Comes before any scene is loaded, because a clip that plays on awake starts its sound during
    // Load.
    Context::Current().Get<AudioSystem>().Start(/*headless=*/true);
  }
  void TearDown() override { Context::Current().Get<AudioSystem>().Shutdown(); }

  // The fields are pasted after the type and a comma, so they must be at least one valid JSON
  // member, without outer braces. With active set to false the component exists but has not woken.
  VideoPlayer& Load(const std::string& fields, bool active = true) {
    world.AddScene("V", std::string(R"({"objects": [{"name": "Promo", "active": )") + (active ? "true" : "false") +
                            R"(, "components": [{"type": "VideoPlayer", )" + fields + "}]}]}");
    EXPECT_TRUE(world.Load("V"));
    return *world.Find("Promo")->GetComponent<VideoPlayer>();
  }
  TestWorld world;
};

TEST_F(VideoPlayerTest, PlaysOnAwakeAtTheClipSizeAndFollowsTheGameClock) {
  VideoPlayer& v = Load(R"("clip": "videos/kite_harbor.webm")");
  EXPECT_TRUE(v.isPlaying());
  EXPECT_EQ(v.width(), kClipWidth);
  EXPECT_EQ(v.height(), kClipHeight);
  // The first picture is there at once.
  EXPECT_EQ(v.frame(), 0);
  const VideoFrame& f = v.currentFrame();
  EXPECT_EQ(f.width, kClipWidth);
  EXPECT_EQ(f.height, kClipHeight);
  ASSERT_EQ(f.rgba.size(), static_cast<std::size_t>(kClipWidth * kClipHeight * 4));
  EXPECT_TRUE(ColourNear(f.rgba, f.width, 3, 3, 0xE8, 0x74, 0x3B));

  // Copied as a number, so the later comparison is against the first picture's version even though
  // the player has moved on.
  std::uint64_t version = f.version;
  world.StepSeconds(1.0);
  EXPECT_NEAR(v.time(), 1.0, 0.02);
  // 1.0 s * 15 is exactly a picture boundary, so one picture either way is accepted.
  EXPECT_NEAR(static_cast<double>(v.frame()), 15, 1);
  EXPECT_GT(v.currentFrame().version, version);
}

TEST_F(VideoPlayerTest, WithoutLoopItStopsOnTheLastPictureOnce) {
  VideoPlayer& v = Load(R"("clip": "videos/pebble_tumble.webm", "loop": false)");
  int ends = 0;
  // Counts end events; the handler captures a local by reference, so the player must not raise the
  // event after the test body ends.
  v.loopPointReached += [&](VideoPlayer&) { ++ends; };
  std::int64_t highest = -1;
  // Four seconds of steps for a 3 s clip: the extra second would expose a second end event or a
  // restart.
  for (int i = 0; i < 60 * 4; ++i) {
    world.Step();
    highest = std::max(highest, v.frame());
  }
  EXPECT_FALSE(v.isPlaying());
  EXPECT_EQ(ends, 1);
  // Pictures count from 0, so the last of 45 is 44. Reaching it shows that the end did not cut off
  // the final picture.
  EXPECT_EQ(highest, kClipFrames - 1);
  EXPECT_EQ(v.loopCount(), 0);
  // Play again starts over.
  v.Play();
  EXPECT_TRUE(v.isPlaying());
  EXPECT_EQ(v.frame(), 0);
}

TEST_F(VideoPlayerTest, LoopingStartsOverAndShowsEveryPictureEachPass) {
  VideoPlayer& v = Load(R"("clip": "videos/lantern_drift.webm", "loop": true)");
  int ends = 0;
  v.loopPointReached += [&](VideoPlayer&) { ++ends; };
  std::int64_t highest = -1;
  std::int64_t previous = v.frame();
  int wraps = 0;
  for (int i = 0; i < 60 * 7; ++i) {  // 7 s: two whole passes and part of a third
    world.Step();
    // The picture number drops only when a pass starts over, for example from 44 to 0, so this
    // counts restarts independently of loopCount and the event.
    if (v.frame() < previous) ++wraps;
    previous = v.frame();
    highest = std::max(highest, v.frame());
  }
  EXPECT_TRUE(v.isPlaying());
  EXPECT_EQ(v.loopCount(), 2);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(wraps, 2);
  EXPECT_EQ(highest, kClipFrames - 1);
  // 7 s less two passes of 3 s leaves 1 s in the third.
  EXPECT_NEAR(v.time(), 1.0, 0.05);
}

TEST_F(VideoPlayerTest, ALongFrameCatchesUpAcrossTheLoopPoint) {
  VideoPlayer& v = Load(R"("clip": "videos/kite_harbor.webm", "loop": true, "playOnAwake": false)");
  v.Play();
  // One jump over two loop points: 7.5 - 2 * 3 = 1.5 s, and 1.5 * 15 = 22.5, hence picture 22 give
  // or take one. Both passes must be counted although no step ended inside them.
  v.Advance(7.5);
  EXPECT_EQ(v.loopCount(), 2);
  EXPECT_NEAR(v.time(), 1.5, 0.05);
  EXPECT_NEAR(static_cast<double>(v.frame()), 22, 1);
}

TEST_F(VideoPlayerTest, PauseHoldsThePlaceAndStopGoesBackToTheStart) {
  VideoPlayer& v = Load(R"("clip": "videos/kite_harbor.webm", "loop": true)");
  world.StepSeconds(1.0);
  v.Pause();
  EXPECT_TRUE(v.isPaused());
  // Game time keeps running while the player is paused, so an unchanged number after another
  // second shows that the player's own clock stood still.
  std::int64_t held = v.frame();
  world.StepSeconds(1.0);
  EXPECT_EQ(v.frame(), held);
  v.Play();
  world.StepSeconds(0.5);
  EXPECT_GT(v.frame(), held);
  v.Stop();
  EXPECT_FALSE(v.isPlaying());
  // Play after Pause went on from the held picture; after Stop it must begin at picture 0 and time
  // 0.
  v.Play();
  EXPECT_EQ(v.frame(), 0);
  EXPECT_NEAR(v.time(), 0.0, 1e-9);
}

TEST_F(VideoPlayerTest, WritesFramesIntoItsTargetTextureAtTheTexturesSize) {
  VideoPlayer& v = Load(R"("clip": "videos/pebble_tumble.webm", "playOnAwake": false)");
  auto& registry = Context::Current().Get<ui::UiTextureRegistry>();
  std::uint32_t id = registry.Create("video", 160, 90, std::vector<std::uint8_t>(160 * 90 * 4, 0));
  ASSERT_NE(id, 0u);
  v.SetTargetTexture(id);
  v.Play();
  const ui::UiTexture* t = registry.Find(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 160);
  EXPECT_EQ(t->height, 90);
  // A new texture has version 1, so a higher one means that Play itself already wrote the first
  // picture, before any step.
  EXPECT_GT(t->version, 1u);
  EXPECT_TRUE(ColourNear(t->pixels, 160, 2, 2, 0x3B, 0xA7, 0xD9));
  std::uint64_t version = t->version;
  world.StepSeconds(0.5);
  EXPECT_GT(registry.Find(id)->version, version);

  // A texture removed under the player is reported once and no longer written.
  registry.Remove(id);
  // Drops earlier entries, so the count below covers only what follows the removal.
  world.log().Clear();
  world.StepSeconds(0.5);
  // Half a second spans about seven pictures, yet the message appears once. The missing texture
  // does not stop playback.
  EXPECT_EQ(world.log().Count("VideoPlayer on \"Promo\": target texture " + std::to_string(id) + " does not exist"), 1);
  EXPECT_TRUE(v.isPlaying());
}

// How the promotional panel uses the player: before the player wakes, read the size of the clip set in the
// scene, make a texture of that size, then hand over another clip.
TEST_F(VideoPlayerTest, ReportsItsSizeBeforeWakingAndPlaysAClipChosenThen) {
  VideoPlayer& v = Load(R"("clip": "videos/kite_harbor.webm", "loop": true)", /*active=*/false);
  ASSERT_EQ(v.width(), kClipWidth);
  ASSERT_EQ(v.height(), kClipHeight);
  auto& registry = Context::Current().Get<ui::UiTextureRegistry>();
  std::uint32_t id = registry.Create("promo", v.width(), v.height(),
                                     std::vector<std::uint8_t>(static_cast<std::size_t>(v.width() * v.height() * 4)));
  // Setting 0 first must do no harm: the real id given next still takes effect.
  v.SetTargetTexture(0);
  v.SetTargetTexture(id);
  v.SetClip("videos/lantern_drift.webm");
  world.Find("Promo")->SetActive(true);
  EXPECT_TRUE(v.isPlaying());
  EXPECT_EQ(v.clip(), "videos/lantern_drift.webm");
  // This is the backdrop of lantern_drift, not of the kite_harbor clip named in the scene, so the
  // clip chosen before waking is the one drawn.
  EXPECT_TRUE(ColourNear(registry.Find(id)->pixels, kClipWidth, 3, 3, 0x5B, 0x3F, 0x8C));
  registry.Remove(id);
}

TEST_F(VideoPlayerTest, SoundPlaysOnlyWhenAskedAndRestartsWithEachPass) {
  VideoPlayer& withSound = Load(R"("clip": "videos/kite_harbor.webm", "loop": true)");
  EXPECT_TRUE(withSound.isAudioPlaying());
  // Just past the 3 s loop point, so exactly one pass has ended.
  world.StepSeconds(3.2);
  EXPECT_EQ(withSound.loopCount(), 1);
  EXPECT_TRUE(withSound.isAudioPlaying());  // the 3 s jingle started again at the loop point
  withSound.SetPlayAudio(false);
  EXPECT_FALSE(withSound.isAudioPlaying());

  VideoPlayer& silent = Load(R"("clip": "videos/kite_harbor.webm", "playAudio": false)");
  EXPECT_TRUE(silent.isPlaying());
  EXPECT_FALSE(silent.isAudioPlaying());
  // Counts voices in the whole audio system, so one left over from the first player would fail
  // this too.
  EXPECT_EQ(Context::Current().Get<AudioSystem>().PlayingVoiceCount(), 0);
}

TEST_F(VideoPlayerTest, DeactivatingStopsPictureAndSound) {
  VideoPlayer& v = Load(R"("clip": "videos/kite_harbor.webm", "loop": true)");
  world.StepSeconds(0.5);
  // Deactivating the object must end playback without a call to Stop or Pause.
  world.Find("Promo")->SetActive(false);
  EXPECT_FALSE(v.isPlaying());
  EXPECT_FALSE(v.isAudioPlaying());
}

}  // namespace
}  // namespace wc::testing
