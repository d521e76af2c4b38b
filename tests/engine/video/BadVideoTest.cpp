#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/video/VideoComponents.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

std::vector<char> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const std::filesystem::path& p, const std::vector<char>& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Damaged clips made from a real one, in a scratch asset folder.
class BadVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVideoComponents(Context::Current().Get<ComponentRegistry>());
    Context::Current().Get<AudioSystem>().Start(/*headless=*/true);
    std::vector<char> good = ReadAll(Assets::Path("videos/kite_harbor.webm"));
    ASSERT_GT(good.size(), 10000u);
    dir = std::filesystem::temp_directory_path() / ("wc_video_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "videos");
    WriteAll(dir / "videos" / "good.webm", good);
    WriteAll(dir / "videos" / "header_only.webm", std::vector<char>(good.begin(), good.begin() + 400));
    WriteAll(dir / "videos" / "cut.webm", std::vector<char>(good.begin(), good.begin() + good.size() / 3));
    std::vector<char> scrambled = good;
    for (std::size_t i = 600; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] * 31 + 17);
    WriteAll(dir / "videos" / "scrambled.webm", scrambled);
    std::vector<char> noise(20000);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + (i >> 5));
    WriteAll(dir / "videos" / "noise.webm", noise);
    std::ofstream(dir / "videos" / "text.webm") << "not a video at all";
    WriteAll(dir / "videos" / "empty.webm", {});
    oldRoot = Assets::Root();
    Assets::SetRoot(dir);
  }
  void TearDown() override {
    Assets::SetRoot(oldRoot);
    std::filesystem::remove_all(dir);
    Context::Current().Get<AudioSystem>().Shutdown();
  }
  VideoPlayer& Load(const std::string& clip, bool loop) {
    world.AddScene("V", R"({"objects": [{"name": "Promo", "components": [{"type": "VideoPlayer", "clip": ")" + clip +
                            R"(", "loop": )" + (loop ? "true" : "false") + "}]}]}");
    EXPECT_TRUE(world.Load("V"));
    return *world.Find("Promo")->GetComponent<VideoPlayer>();
  }
  std::filesystem::path dir, oldRoot;
  TestWorld world;
};

TEST_F(BadVideoTest, ClipsThatCannotOpenAreALoggedErrorAndNothingPlays) {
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
      world.log().Clear();
      VideoPlayer& v = Load(name, loop);
      world.StepSeconds(4.0);
      EXPECT_FALSE(v.isPlaying());
      EXPECT_EQ(v.loopCount(), 0);
      EXPECT_TRUE(world.log().ContainsSubstring(std::string("VideoPlayer on \"Promo\": \"") + name + "\" is damaged"))
          << ::testing::PrintToString(world.log().Texts());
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
