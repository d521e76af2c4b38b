/*
 * Tests the AudioSource component in headless mode, where a voice's life follows the stepped world
 * clock instead of a device. Each test writes a one-object scene as JSON, loads it, and looks at
 * the component's playing state and play count as it is played, stopped, muted or deactivated. A
 * second fixture points the asset root at a folder of unusable files and checks what is logged.
 * The audio system and component registration must be in place before a scene is loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// The fields go inside the component's JSON object after a comma, so they must be non-empty and
// have no comma at either end.
std::string OneSource(const std::string& fields) {
  return R"({"objects": [{"name": "SE", "components": [{"type": "AudioSource", )" + fields + "}]}]}";
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioComponents(Context::Current().Get<ComponentRegistry>());
    Context::Current().Get<AudioSystem>().Start(/*headless=*/true);
  }
  void TearDown() override {
    // Mute belongs to the whole system, so it is reset here even if the mute test fails halfway.
    Context::Current().Get<AudioSystem>().SetMuted(false);
    Context::Current().Get<AudioSystem>().Shutdown();
  }
  AudioSource& Load(const std::string& fields) {
    world.AddScene("S", OneSource(fields));
    EXPECT_TRUE(world.Load("S"));
    // The component belongs to the loaded scene, so the reference should not be kept across
    // another Load.
    return *world.Find("SE")->GetComponent<AudioSource>();
  }
  TestWorld world;
};

TEST_F(AudioSourceTest, HeadlessPlayRecordsAndLastsTheClipLength) {
  AudioSource& s = Load(R"("clip": "sounds/strike.wav", "playOnAwake": false, "volume": 0.5)");
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.playCount(), 0);
  world.Step();
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.playCount(), 1);
  EXPECT_FLOAT_EQ(s.volume(), 0.5f);
  // 0.2 s is still inside the 0.28 s strike; the next step brings the total to 0.35 s, past its
  // end.
  world.StepSeconds(0.2);
  EXPECT_TRUE(s.isPlaying());
  world.StepSeconds(0.15);  // the strike lasts 0.28 s
  EXPECT_FALSE(s.isPlaying());
  s.Play();
  s.Play();  // a restart, not a second voice
  // Counts Play calls, not voices: one before and two just now, though only one voice sounds.
  EXPECT_EQ(s.playCount(), 3);
  EXPECT_EQ(Context::Current().Get<AudioSystem>().PlayingVoiceCount(), 1);
}

TEST_F(AudioSourceTest, PlayOnAwakeAndLoopKeepPlayingUntilStopped) {
  AudioSource& s = Load(R"("clip": "sounds/button.wav", "loop": true)");
  // Nothing called Play yet: with playOnAwake left out of the scene, the source starts by itself
  // on load.
  EXPECT_EQ(s.playCount(), 1);
  world.StepSeconds(2.0);
  EXPECT_TRUE(s.isPlaying());
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, GlobalMuteSilencesButStillPlaysAndRecords) {
  AudioSource& s = Load(R"("clip": "sounds/success.wav", "playOnAwake": false)");
  Context::Current().Get<AudioSystem>().SetMuted(true);
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().muted());
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.playCount(), 1);
  Context::Current().Get<AudioSystem>().SetMuted(false);
  EXPECT_FALSE(Context::Current().Get<AudioSystem>().muted());
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsTheSound) {
  AudioSource& s = Load(R"("clip": "sounds/failure.wav", "loop": true)");
  ASSERT_TRUE(s.isPlaying());
  world.Find("SE")->SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  // Emptied so that the message looked for below can come only from the Play that follows.
  world.log().Clear();
  s.Play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(world.log().Contains("AudioSource on \"SE\": cannot play a disabled audio source"));
}

class BadClipTest : public AudioSourceTest {
 protected:
  void SetUp() override {
    AudioSourceTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("wc_audio_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds" / "garbage.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    std::ofstream(dir / "sounds" / "text.wav") << "hello, not a sound";
    // A directory with a sound's name: the path exists but cannot be read as a file.
    std::filesystem::create_directories(dir / "sounds" / "folder.wav");
    // Saved before the root changes; TearDown puts it back before the folder is deleted.
    oldRoot = Assets::Root();
    Assets::SetRoot(dir);
  }
  void TearDown() override {
    Assets::SetRoot(oldRoot);
    std::filesystem::remove_all(dir);
    AudioSourceTest::TearDown();
  }
  std::filesystem::path dir, oldRoot;
};

TEST_F(BadClipTest, MissingOrCorruptClipIsALoggedErrorAndPlayDoesNothing) {
  for (const char* name : {"sounds/missing.wav", "sounds/garbage.wav", "sounds/text.wav", "sounds/folder.wav",
                           "../outside.wav", "/etc/passwd"}) {
    // Names the clip in each failure message. The last two names lead out of the asset root and
    // must fail with the same error as a missing file.
    SCOPED_TRACE(name);
    // Cleared for each name, so the count of one below covers this clip alone.
    world.log().Clear();
    AudioSource& s = Load(std::string(R"("playOnAwake": true, "clip": ")") + name + "\"");
    EXPECT_TRUE(world.log().ContainsSubstring(std::string("AudioSource on \"SE\": cannot load sound clip \"") + name +
                                              "\""))
        << ::testing::PrintToString(world.log().Texts());
    EXPECT_FALSE(s.hasClip());
    // The source was also told to play on awake. However many attempts are made, the missing clip
    // may be reported only once and the play count stays 0.
    s.Play();
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 0);
    EXPECT_EQ(world.log().Count(std::string("AudioSource on \"SE\" has no clip to play (\"") + name +
                                "\" did not load)"),
              1);
  }
}

}  // namespace
}  // namespace wc::testing
