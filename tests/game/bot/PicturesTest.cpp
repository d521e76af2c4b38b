// Offscreen pictures of the result scene (success and failure), an interstitial and a rewarded video, drawn
// by the real renderer through SDL's offscreen driver. Each picture must exist and hold more than one colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/Display.h"
#include "game/foundation/PersistedValues.h"
#include "tests/game/bot/LoopWorld.h"

namespace wc::testing {
namespace {

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("wc-ad-pictures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "frames");
    DisplayOptions options;
    options.offscreen = true;
    options.screenshotDir = dir / "frames";
    display = Display::Create(options);
    if (!display) GTEST_SKIP() << "no offscreen GL on this machine";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Draws one more frame and keeps its picture under `name`.
  std::filesystem::path Picture(LoopWorld& loop, const std::string& name) {
    std::size_t before = display->screenshotsWritten().size();
    display->RequestScreenshot();
    loop.game->Step();
    if (display->screenshotsWritten().size() == before) return {};
    std::filesystem::path to = dir / (name + ".png");
    std::filesystem::copy_file(display->screenshotsWritten().back(), to, std::filesystem::copy_options::overwrite_existing);
    if (const char* keep = std::getenv("WC_KEEP_PICTURES")) {
      std::filesystem::copy_file(to, std::filesystem::path(keep) / to.filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    return to;
  }

  std::filesystem::path dir;
  std::unique_ptr<Display> display;
};

TEST_F(PicturesTest, ResultScenesAndAdsAreDrawn) {
  for (bool success : {true, false}) {
    LoopWorld loop({1, BotStrategy::Aim, 1, false});
    loop.modules.pop_back();  // no bot: the test takes the steps
    Registration displayModule = loop.game->world.engine().AddModule(ModulePhase::Render, *display);
    ClearedLevel::SetValue(2);
    ResultState::SetValue(success);
    ASSERT_TRUE(loop.game->Start("ResultScene"));
    loop.game->StepSeconds(2.0);
    auto picture = Picture(loop, success ? "result-success" : "result-failure");
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(std::filesystem::file_size(picture), 4000u);
    if (success) {
      loop.ads->LoadInterstitial();
      loop.game->StepSeconds(1.5);
      loop.ads->ShowInterstitial();
      loop.game->StepSeconds(0.5);
      ASSERT_NE(loop.screen->FullScreen(), nullptr);
      EXPECT_GT(std::filesystem::file_size(Picture(loop, "interstitial")), 4000u);
      loop.screen->FullScreen()->Dismiss();
      loop.game->Step();
      // The next interstitial of a game with both creatives shows its clip; here: the rewarded video.
      loop.game->StepSeconds(1.5);
      ASSERT_TRUE(loop.ads->IsRewardedVideoAvailable());
      loop.ads->ShowRewardedVideo();
      loop.game->StepSeconds(1.0);
      ASSERT_NE(loop.screen->FullScreen(), nullptr);
      EXPECT_GT(std::filesystem::file_size(Picture(loop, "rewarded")), 4000u);
    }
    displayModule.Reset();
  }
}

}  // namespace
}  // namespace wc::testing
