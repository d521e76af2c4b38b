// Offscreen pictures of the game scene: at the start, in the middle of a swing and at a strike. The files
// go to $WC_SHOT_DIR (or a folder under the system's temp folder) for a person to look at; the test checks
// that each picture was drawn and is not a single flat colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/Display.h"
#include "engine/render/Renderer.h"
#include "tests/game/gameplay/GameplayWorld.h"

namespace wc::testing {
namespace {

std::filesystem::path ShotDir() {
  if (const char* dir = std::getenv("WC_SHOT_DIR")) return dir;
  return std::filesystem::temp_directory_path() / "wendlecove-gameplay-shots";
}

TEST(GameSceneShots, StartSwingAndStrike) {
  std::filesystem::path dir = ShotDir();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  GameplayWorld w;
  DisplayOptions options;
  options.offscreen = true;
  options.screenshotDir = dir;
  auto display = Display::Create(options);
  if (!display) GTEST_SKIP() << "no offscreen GL context on this machine";
  Registration displayModule = w.engine().AddModule(ModulePhase::Render, *display);
  ASSERT_TRUE(LoadGameScene(w, 0));
  w.StepSeconds(0.3);  // the start picture is written on the scene's first frame

  Fish* target = TargetFish();
  ASSERT_NE(target, nullptr);
  Transform* tip = w.Find("StickTip") ? &w.Find("StickTip")->transform() : nullptr;
  ASSERT_NE(tip, nullptr);
  {
    Finger finger(w, {300, 250});
    // A sweep to the left and down, pictured halfway.
    for (int i = 0; i < 12; ++i) finger.MoveBy({-14, -6});
    display->RequestScreenshot();
    w.Step();
    bool struck = finger.Chase([&] { return ScreenOf(target->transform().position()) - ScreenOf(tip->position()); },
                               [&] { return target->isDied(); }, 600);
    ASSERT_TRUE(struck);
    w.Step(3);
    display->RequestScreenshot();
    w.Step();
  }
  w.Step();
  const auto& shots = display->screenshotsWritten();
  ASSERT_GE(shots.size(), 3u);
  for (const auto& shot : shots) {
    ASSERT_TRUE(std::filesystem::exists(shot)) << shot;
    EXPECT_GT(std::filesystem::file_size(shot), 8000u) << shot;  // a flat picture compresses to almost nothing
    std::cout << "picture: " << shot.string() << "\n";
  }
  displayModule.Reset();
}

}  // namespace
}  // namespace wc::testing
