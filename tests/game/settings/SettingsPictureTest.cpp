/*
 * Draws the settings panel, the promotional video and the title scene on an offscreen display and
 * checks the colours read back. A test loads a scene, taps and steps the world, then calls Draw,
 * which fills the pixels and the size that At and ColoursIn read, so Draw has to come before any
 * sampling. Sample points are fractions of an element's rectangle and so follow the layout.
 * Without offscreen GL the tests are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimComponents.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/core/Assets.h"
#include "game/settings/ToggleMobileUI.h"
#include "tests/game/settings/SettingsWorld.h"

namespace wc::testing {
namespace {

// One pixel as read back, with channels from 0 to 255. Alpha is dropped.
struct Rgb {
  int r, g, b;
};

// Draws the panel offscreen and looks at the picture. With WC_SCREENSHOT_DIR set, the pictures are kept there.
class SettingsPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SettingsWorld registers the UI, video, flow and settings components. The render and
    // animation ones are added here, before a test loads its scene.
    RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
    RegisterAnimComponents(Context::Current().Get<ComponentRegistry>());
    DisplayOptions options;
    options.offscreen = true;
    display = Display::Create(options);
    // A skip in SetUp also keeps the test body from running, so Draw can use the display without
    // checking it.
    if (!display) GTEST_SKIP() << "no offscreen GL on this machine";
    w.world.AddScene("Promo", R"({"objects": [{"template": "PromoVideo"}]})");
  }

  // Replaces the previous picture, so colours needed for a later comparison have to be taken out
  // first, as the video test does.
  void Draw(const std::string& keepAs) {
    width = display->pixelWidth();
    height = display->pixelHeight();
    display->renderer().RenderFrame(w.world.engine(), width, height, &Context::Current().Get<ui::UiSystem>().drawList());
    pixels = display->renderer().ReadPixels(width, height);
    // Four bytes to a pixel and no padding between rows, which is the layout At relies on.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height * 4));
    if (const char* dir = std::getenv("WC_SCREENSHOT_DIR")) {
      EXPECT_TRUE(WriteScreenshotPng(std::filesystem::path(dir) / (keepAs + ".png"), width, height, pixels));
    }
  }
  // Screen pixels of a point given as a fraction across an element's rectangle.
  Vector2 PointIn(const std::string& element, float fx, float fy) {
    // Corners 0 and 2 lie opposite each other, so these two span the rectangle. With x at 100 and
    // 300, an fx of 0.2 gives 140.
    Vector3 c[4];
    w.Object(element).GetComponent<ui::RectTransform>()->GetWorldCorners(c);
    return {c[0].x + (c[2].x - c[0].x) * fx, c[0].y + (c[2].y - c[0].y) * fy};
  }
  Rgb At(Vector2 p) const {
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    // With a width of 540, the point (10, 2) is pixel 2 * 540 + 10 = 1090 and starts at byte 4360.
    // The point has to lie inside the picture, as nothing is clamped.
    const std::uint8_t* px = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {px[0], px[1], px[2]};
  }
  std::set<std::uint32_t> ColoursIn(const std::string& element) {
    std::set<std::uint32_t> colours;
    // A grid of about 18 by 18 points that keeps 5% away from the edges, so neighbouring elements
    // add no colours.
    for (float fy = 0.05f; fy < 0.95f; fy += 0.05f) {
      for (float fx = 0.05f; fx < 0.95f; fx += 0.05f) {
        Rgb c = At(PointIn(element, fx, fy));
        colours.insert(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
      }
    }
    return colours;
  }
  static void ExpectNear(Rgb actual, Color expected, const char* what) {
    // Color runs from 0 to 1 and is scaled to match the bytes. The margin of 6 leaves room for
    // rounding in the drawing.
    EXPECT_NEAR(actual.r, expected.r * 255, 6) << what;
    EXPECT_NEAR(actual.g, expected.g * 255, 6) << what;
    EXPECT_NEAR(actual.b, expected.b * 255, 6) << what;
  }

  SettingsWorld w;
  std::unique_ptr<Display> display;
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

TEST_F(SettingsPictureTest, TheSwitchesShowGreenWhenOnAndGreyWhenOffWithTheKnobOnTheirSide) {
  ASSERT_TRUE(w.Load());
  w.Tap("SettingsButton");
  w.world.StepSeconds(0.5);
  Draw("settings-panel-both-on");
  for (const char* toggle : {"SoundToggle", "VibrationToggle"}) {
    // With the knob on the right, 0.2 across hits bare background and 0.75 hits the knob. For a
    // switch that is off, the points move to the other side: 0.8 and 0.25.
    ExpectNear(At(PointIn(toggle, 0.2f, 0.5f)), ToggleMobileUI::ON_BG_COLOR, toggle);
    ExpectNear(At(PointIn(toggle, 0.75f, 0.5f)), Color::white(), toggle);  // the knob, on the right
  }

  w.Tap("SoundToggle");
  // Longer than the 0.36 s the colour takes to change, so knob and background have both settled.
  w.world.StepSeconds(0.5);
  Draw("settings-panel-sound-off");
  ExpectNear(At(PointIn("SoundToggle", 0.8f, 0.5f)), ToggleMobileUI::OFF_BG_COLOR, "sound background");
  ExpectNear(At(PointIn("SoundToggle", 0.25f, 0.5f)), Color::white(), "sound knob, on the left");
  ExpectNear(At(PointIn("VibrationToggle", 0.2f, 0.5f)), ToggleMobileUI::ON_BG_COLOR, "vibration");
}

TEST_F(SettingsPictureTest, ThePromotionalVideoPlaysOnScreen) {
  ASSERT_TRUE(w.Load("Promo"));
  w.world.StepSeconds(0.5);
  Draw("promo-video");
  auto first = ColoursIn("Video");
  EXPECT_GT(first.size(), 20u);  // a picture, not a flat rectangle
  w.world.StepSeconds(1.0);
  Draw("promo-video-later");
  // Compares the sets of colours and not their places, so some colour has to appear or vanish
  // between the two pictures.
  EXPECT_NE(ColoursIn("Video"), first);  // and it moves
}

// The shipped title scene holds the panel as one template instance; its settings button opens the panel over it.
TEST_F(SettingsPictureTest, TheTitleSceneWithThePanelOpensItFromItsButton) {
  std::ifstream file(Assets::Root() / "scenes" / "TitleScene.json");
  ASSERT_TRUE(file) << "no title scene";
  auto scene = nlohmann::json::parse(file);
  // Counts only objects equal to this one as a whole: an instance with a further key beside the
  // template would not be counted.
  EXPECT_EQ(std::count(scene["objects"].begin(), scene["objects"].end(), nlohmann::json{{"template", "SettingsPanel"}}), 1);
  ASSERT_TRUE(w.Load("TitleScene"));
  w.world.StepSeconds(0.25);
  Draw("title-with-settings-button");
  w.Tap("SettingsButton");
  EXPECT_TRUE(w.Object("SettingsPanel").activeSelf());
  w.world.StepSeconds(0.5);
  Draw("title-with-settings-open");
  // Read from the picture, so the panel has to be drawn over the title scene and not merely be
  // active.
  ExpectNear(At(PointIn("SoundToggle", 0.2f, 0.5f)), ToggleMobileUI::ON_BG_COLOR, "sound");
  w.Tap("CloseButton");
  EXPECT_FALSE(w.Object("SettingsPanel").activeSelf());
}

}  // namespace
}  // namespace wc::testing
