#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// These run the real mixer on SDL's dummy driver (no sound card needed), and a driver that cannot open.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    oldDriver = old ? old : "";
  }
  void TearDown() override {
    AudioSystem::Global().Shutdown();
    if (oldDriver.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
    }
  }
  std::shared_ptr<AudioClip> Clip(const char* name) {
    std::string error;
    auto clip = AudioSystem::Global().LoadClip(name, error);
    EXPECT_TRUE(clip) << error;
    return clip;
  }
  std::string oldDriver;
  TestWorld world;
};

TEST_F(AudioDeviceTest, DummyDevicePlaysStopsAndLetsTheOldestGiveWay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSystem::Global().Start(/*headless=*/false);
  ASSERT_TRUE(AudioSystem::Global().hasDevice());
  auto clip = Clip("sounds/success.wav");
  auto first = AudioSystem::Global().Play(clip, /*loop=*/true, 1.0f);
  EXPECT_TRUE(AudioSystem::Global().IsPlaying(first));
  AudioSystem::Global().SetMuted(true);
  AudioSystem::Global().SetVoicePaused(first, true);
  EXPECT_TRUE(AudioSystem::Global().IsPlaying(first));
  AudioSystem::Global().SetVoicePaused(first, false);
  AudioSystem::Global().SetMuted(false);
  // More voices than mixer channels: the oldest is cut, nothing breaks.
  std::uint64_t last = 0;
  for (int i = 0; i < 40; ++i) last = AudioSystem::Global().Play(clip, true, 0.5f);
  EXPECT_FALSE(AudioSystem::Global().IsPlaying(first));
  EXPECT_TRUE(AudioSystem::Global().IsPlaying(last));
  EXPECT_LE(AudioSystem::Global().PlayingVoiceCount(), 32);
  AudioSystem::Global().Stop(last);
  EXPECT_FALSE(AudioSystem::Global().IsPlaying(last));
}

TEST_F(AudioDeviceTest, ADeviceOpenedInTheBackgroundIsTakenUpByTheNextSound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSystem::Global().StartInBackground();
  AudioSystem::Global().SetMuted(true);
  auto clip = Clip("sounds/strike.wav");
  // Sounds asked for while the device opens play on the clock; the first one after it opened is heard.
  for (int tries = 0; tries < 500 && !AudioSystem::Global().hasDevice(); ++tries) {
    AudioSystem::Global().Play(clip, false, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(AudioSystem::Global().hasDevice());
  EXPECT_TRUE(AudioSystem::Global().muted());
  EXPECT_TRUE(AudioSystem::Global().IsPlaying(AudioSystem::Global().Play(clip, true, 1.0f)));
}

TEST_F(AudioDeviceTest, AShutdownWhileTheDeviceOpensWaitsForItAndClosesIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSystem::Global().StartInBackground();
  AudioSystem::Global().Shutdown();
  EXPECT_FALSE(AudioSystem::Global().hasDevice());
  EXPECT_FALSE(AudioSystem::Global().started());
  AudioSystem::Global().Start(/*headless=*/false);
  EXPECT_TRUE(AudioSystem::Global().hasDevice());
}

TEST_F(AudioDeviceTest, NoDeviceRunsSilentAfterExactlyOneWarning) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioSystem::Global().Start(/*headless=*/false);
  EXPECT_FALSE(AudioSystem::Global().hasDevice());
  AudioSystem::Global().Shutdown();
  AudioSystem::Global().Start(/*headless=*/false);
  EXPECT_FALSE(AudioSystem::Global().hasDevice());
  int warnings = 0;
  for (const auto& line : world.log().Lines()) {
    if (line.text.starts_with("Audio: no sound device")) {
      ++warnings;
      EXPECT_EQ(line.level, LogLevel::Warning);
    }
  }
  EXPECT_EQ(warnings, 1);
  // Silent, but the clock-driven voices still answer.
  auto voice = AudioSystem::Global().Play(Clip("sounds/strike.wav"), false, 1.0f);
  EXPECT_TRUE(AudioSystem::Global().IsPlaying(voice));
  world.StepSeconds(0.5);
  EXPECT_FALSE(AudioSystem::Global().IsPlaying(voice));
}

}  // namespace
}  // namespace wc::testing
