/*
 * Loads VideoPlayer scenes whose clips are missing, unreadable or damaged and checks the log, the
 * playing state and the current picture. Load puts the clip name into a one-object scene and
 * returns that object's player, which starts by itself. An intact copy from the same scratch
 * folder is the control: it shows that the failures come from the damage and not from the folder.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/video/VideoComponents.h"
#include "engine/video/VideoPlayer.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// Damaged clips made from a real one, in a scratch asset folder.
class BadVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVideoComponents(Context::Current().Get<ComponentRegistry>());
    Context::Current().Get<AudioSystem>().Start(/*headless=*/true);
    ASSERT_TRUE(clips.made());
  }
  void TearDown() override { Context::Current().Get<AudioSystem>().Shutdown(); }
  VideoPlayer& Load(const std::string& clip, bool loop) {
    world.AddScene("V", R"({"objects": [{"name": "Promo", "components": [{"type": "VideoPlayer", "clip": ")" + clip +
                            R"(", "loop": )" + (loop ? "true" : "false") + "}]}]}");
    EXPECT_TRUE(world.Load("V"));
    return *world.Find("Promo")->GetComponent<VideoPlayer>();
  }
  TestWorld world;
  // Declared after world, so it is destroyed first: the old asset root is back before world goes
  // away.
  DamagedClips clips;
};

TEST_F(BadVideoTest, ClipsThatCannotOpenAreALoggedErrorAndNothingPlays) {
  // Besides broken contents, the list has a path that climbs out of the asset root and an absolute
  // one.
  for (const char* name : {"videos/missing.webm", "videos/noise.webm", "videos/text.webm", "videos/empty.webm",
                           "videos/header_only.webm", "../videos/good.webm", "/etc/hostname"}) {
    SCOPED_TRACE(name);
    world.log().Clear();
    VideoPlayer& v = Load(name, true);
    EXPECT_TRUE(world.log().ContainsSubstring(std::string("VideoPlayer on \"Promo\": cannot open video clip \"") +
                                              name + "\""))
        << ::testing::PrintToString(world.log().Texts());
    EXPECT_FALSE(v.isPlaying());
    EXPECT_FALSE(v.isPrepared());
    EXPECT_EQ(v.width(), 0);
    EXPECT_EQ(v.height(), 0);
    // Play on a clip that never opened must leave the player stopped, also after a few steps.
    v.Play();
    world.Step(3);
    EXPECT_FALSE(v.isPlaying());
    EXPECT_EQ(v.currentFrame().rgba.size(), 0u);
  }
}

TEST_F(BadVideoTest, DamagedStreamsPlayWhatDecodesThenStopWithAnError) {
  for (const char* name : {"videos/cut.webm", "videos/scrambled.webm"}) {
    for (bool loop : {false, true}) {
      SCOPED_TRACE(std::string(name) + (loop ? " looping" : ""));
      // Both passes over a clip expect the same message, so without this the looping pass could
      // succeed on the earlier one's entry.
      world.log().Clear();
      VideoPlayer& v = Load(name, loop);
      // Longer than the 3 s of the undamaged clip, so a player that ignored the damage would have
      // reached its loop point and raised loopCount.
      world.StepSeconds(4.0);
      EXPECT_FALSE(v.isPlaying());
      EXPECT_EQ(v.loopCount(), 0);
      EXPECT_TRUE(world.log().ContainsSubstring(std::string("VideoPlayer on \"Promo\": \"") + name + "\" is damaged"))
          << ::testing::PrintToString(world.log().Texts());
      // Version 0 means that no picture was shown, which is allowed here; a shown one must be
      // complete, 320 * 180 * 4 = 230400 bytes.
      if (v.currentFrame().version > 0) {
        EXPECT_EQ(v.currentFrame().rgba.size(), static_cast<std::size_t>(v.width() * v.height() * 4));
      }
    }
  }
}

TEST_F(BadVideoTest, TheGoodCopyStillPlays) {
  VideoPlayer& v = Load("videos/good.webm", false);
  EXPECT_TRUE(v.isPlaying());
  EXPECT_EQ(v.width(), 320);
}

}  // namespace
}  // namespace wc::testing
