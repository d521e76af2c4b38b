/*
 * Checks the AudioSystem of the current Context against sound devices chosen through the
 * SDL_AUDIODRIVER variable. Each test sets the variable before it starts the system, because SDL
 * picks its driver when audio is opened. Voices are then followed through the handle that Play
 * returns, and one test reads the mixed samples back from a file. The fixture shuts the system
 * down and puts the driver variable back, so a device or driver choice does not leak into the next
 * test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// These run the real mixer on SDL's dummy driver (no sound card needed), and a driver that cannot open.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because a later setenv may invalidate the pointer getenv gave. Unset is
    // kept as an empty string.
    oldDriver = old ? old : "";
  }
  void TearDown() override {
    // Runs first, while the fixture's members are still alive; they are destroyed only after
    // TearDown.
    Context::Current().Get<AudioSystem>().Shutdown();
    if (oldDriver.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
    }
    // Only the disk test sets this one. Unsetting a variable that is absent does nothing, so no
    // check is needed.
    unsetenv("SDL_DISKAUDIOFILE");
  }
  std::shared_ptr<AudioClip> Clip(const char* name) {
    std::string error;
    auto clip = Context::Current().Get<AudioSystem>().LoadClip(name, error);
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failed load
    // the test goes on with a null clip.
    EXPECT_TRUE(clip) << error;
    return clip;
  }
  std::string oldDriver;
  TestWorld world;
};

TEST_F(AudioDeviceTest, DummyDevicePlaysStopsAndLetsTheOldestGiveWay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Context::Current().Get<AudioSystem>().Start(/*headless=*/false);
  ASSERT_TRUE(Context::Current().Get<AudioSystem>().hasDevice());
  auto clip = Clip("sounds/success.wav");
  // Looped, so it cannot end by itself; when it stops further down, only the newer voices can be
  // the cause.
  auto first = Context::Current().Get<AudioSystem>().Play(clip, /*loop=*/true, 1.0f);
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().IsPlaying(first));
  Context::Current().Get<AudioSystem>().SetMuted(true);
  // Neither mute nor pause ends a voice, so the handle must still count as playing.
  Context::Current().Get<AudioSystem>().SetVoicePaused(first, true);
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().IsPlaying(first));
  Context::Current().Get<AudioSystem>().SetVoicePaused(first, false);
  Context::Current().Get<AudioSystem>().SetMuted(false);
  // More voices than mixer channels: the oldest is cut, nothing breaks.
  std::uint64_t last = 0;
  // With the first voice this makes 41 loops for at most 32 places, so at least nine must give
  // way, the oldest first.
  for (int i = 0; i < 40; ++i) last = Context::Current().Get<AudioSystem>().Play(clip, true, 0.5f);
  EXPECT_FALSE(Context::Current().Get<AudioSystem>().IsPlaying(first));
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().IsPlaying(last));
  EXPECT_LE(Context::Current().Get<AudioSystem>().PlayingVoiceCount(), 32);
  Context::Current().Get<AudioSystem>().Stop(last);
  EXPECT_FALSE(Context::Current().Get<AudioSystem>().IsPlaying(last));
}

// SDL's "disk" driver writes what the device is given to a file: the mixer's output, end to end.
TEST_F(AudioDeviceTest, TheDeviceHearsTheClipAtItsVolumeAndNothingAfterItEnds) {
  TempDir dir;
  const std::string file = (dir.path() / "out.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  auto& audio = Context::Current().Get<AudioSystem>();
  audio.Start(/*headless=*/false);
  ASSERT_TRUE(audio.hasDevice());
  // At the device's own layout, so the samples reach it unconverted.
  std::vector<std::int16_t> pattern;
  // Values run from 1000 to 20999 and are never 0, so the clip can be told from silence. The 6000
  // samples are 3000 stereo frames, about 68 ms at 44100 Hz.
  for (int i = 0; i < 2 * 3000; ++i) pattern.push_back(static_cast<std::int16_t>(1000 + (i * 37) % 20000));
  std::string error;
  auto clip = AudioClip::FromPcm("pattern", pattern, 44100, 2, error);
  ASSERT_TRUE(clip) << error;
  auto voice = audio.Play(clip, /*loop=*/false, 0.5f);
  // Waits in real time, as the device's side consumes the clip; 1000 tries of 5 ms allow at least
  // five seconds.
  for (int tries = 0; tries < 1000 && audio.IsPlaying(voice); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(audio.IsPlaying(voice));
  // The file is read only after this, since the open device may still be writing to it.
  audio.Shutdown();

  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> heard;
  std::int16_t sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) heard.push_back(sample);
  std::vector<std::int16_t> expected;
  // Volume 0.5 halves each sample and drops the fraction: 1037 becomes 518.
  for (std::int16_t s : pattern) expected.push_back(static_cast<std::int16_t>(s / 2));
  // The device may write silence before the voice starts. The first expected sample is 500, so the
  // first non-zero one marks the clip's start.
  auto start = std::find_if(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; });
  // Must stop the test on failure: std::equal below reads 6000 samples from start and would run
  // past the end of a shorter recording.
  ASSERT_GE(heard.end() - start, static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), start));
  EXPECT_TRUE(std::all_of(start + static_cast<std::ptrdiff_t>(expected.size()), heard.end(),
                          [](std::int16_t s) { return s == 0; }));
}

TEST_F(AudioDeviceTest, ADeviceOpenedInTheBackgroundIsTakenUpByTheNextSound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Context::Current().Get<AudioSystem>().StartInBackground();
  // Set before waiting for the device, to show further down that the mute survives the device
  // being taken up.
  Context::Current().Get<AudioSystem>().SetMuted(true);
  auto clip = Clip("sounds/strike.wav");
  // Sounds asked for while the device opens play on the clock; the first one after it opened is heard.
  for (int tries = 0; tries < 500 && !Context::Current().Get<AudioSystem>().hasDevice(); ++tries) {
    // Plays while it waits, because a Play call is what should take up the opened device.
    Context::Current().Get<AudioSystem>().Play(clip, false, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(Context::Current().Get<AudioSystem>().hasDevice());
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().muted());
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().IsPlaying(Context::Current().Get<AudioSystem>().Play(clip, true, 1.0f)));
}

TEST_F(AudioDeviceTest, AShutdownWhileTheDeviceOpensWaitsForItAndClosesIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Context::Current().Get<AudioSystem>().StartInBackground();
  // Called at once, so the opening may still be under way. Whichever finishes first, no device may
  // be left, and a later Start must work again.
  Context::Current().Get<AudioSystem>().Shutdown();
  EXPECT_FALSE(Context::Current().Get<AudioSystem>().hasDevice());
  EXPECT_FALSE(Context::Current().Get<AudioSystem>().started());
  Context::Current().Get<AudioSystem>().Start(/*headless=*/false);
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().hasDevice());
}

TEST_F(AudioDeviceTest, NoDeviceRunsSilentAfterExactlyOneWarning) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Context::Current().Get<AudioSystem>().Start(/*headless=*/false);
  EXPECT_FALSE(Context::Current().Get<AudioSystem>().hasDevice());
  // The second round shows that the warning is not repeated: the log spans both starts and must
  // hold it once.
  Context::Current().Get<AudioSystem>().Shutdown();
  Context::Current().Get<AudioSystem>().Start(/*headless=*/false);
  EXPECT_FALSE(Context::Current().Get<AudioSystem>().hasDevice());
  int warnings = 0;
  for (const auto& line : world.log().Lines()) {
    if (line.text.starts_with("Audio: no sound device")) {
      ++warnings;
      EXPECT_EQ(line.level, LogLevel::Warning);
    }
  }
  EXPECT_EQ(warnings, 1);
  // Silent, but the clock-driven voices still answer.
  auto voice = Context::Current().Get<AudioSystem>().Play(Clip("sounds/strike.wav"), false, 1.0f);
  EXPECT_TRUE(Context::Current().Get<AudioSystem>().IsPlaying(voice));
  // Stepping the world moves the clock on by more than the strike's length, which ends the voice
  // without a device.
  world.StepSeconds(0.5);
  EXPECT_FALSE(Context::Current().Get<AudioSystem>().IsPlaying(voice));
}

}  // namespace
}  // namespace wc::testing
