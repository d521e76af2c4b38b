/*
 * Draws small scenes through an offscreen Display and checks what comes out: the PNG files it
 * writes, the view it gives the game, and the pixels its renderer reads back. The two screenshot
 * tests add the display to the engine as a Render module, so stepping the world draws the frames;
 * the other two call RenderFrame themselves on a loaded world. Render components are registered
 * before a scene is loaded, because the scene JSON names them by type. A test skips when
 * Display::Create returns null.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Display.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screen.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// PNG stores integers with the most significant byte first: 00 00 02 1C reads as 2 * 256 + 28 =
// 540. Needs four readable bytes at p.
std::uint32_t BigEndian(const unsigned char* p) { return p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

TEST(Display, WritesAScreenshotOfTheFirstFrameOfEveryScene) {
  RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
  // The process id keeps test runs going on at the same time out of each other's folder, and the
  // removal clears pictures left by an earlier run with the same id.
  auto dir = std::filesystem::temp_directory_path() / ("wc-display-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  DisplayOptions options;
  options.offscreen = true;
  options.screenshotDir = dir;
  auto display = Display::Create(options);
  if (!display) GTEST_SKIP() << "no offscreen GL on this machine";
  // With no width or height in the options the display comes up at 540 by 960, and Screen follows
  // it.
  EXPECT_EQ(display->pixelWidth(), 540);
  EXPECT_EQ(display->pixelHeight(), 960);
  EXPECT_EQ(Screen::width(), 540);

  TestWorld world;
  Registration displayModule = world.engine().AddModule(ModulePhase::Render, *display);
  world.AddScene("Red", R"({"objects": [{"name": "Cam", "tag": "MainCamera",
    "components": [{"type": "Camera", "backgroundColor": "#FF0000"}]}]})");
  ASSERT_TRUE(world.Load("Red"));
  // Three frames of one scene must give one automatic picture; a picture for the second or third
  // frame would break the count of two below.
  world.Step(3);
  display->RequestScreenshot();  // as F12 does
  world.Step();
  displayModule.Reset();

  ASSERT_EQ(display->screenshotsWritten().size(), 2u);
  EXPECT_EQ(display->screenshotsWritten()[0].filename(), "Red-1.png");
  std::ifstream in(display->screenshotsWritten()[0], std::ios::binary);
  std::vector<unsigned char> png{std::istreambuf_iterator<char>(in), {}};
  // Eight signature bytes, then the four-byte length and four-byte type of the IHDR chunk, put the
  // width at byte 16 and the height at byte 20.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(BigEndian(&png[16]), 540u);
  EXPECT_EQ(BigEndian(&png[20]), 960u);
  std::filesystem::remove_all(dir);
}

// A landscape window beyond the widest aspect the game extends to: the game's screen is the centred view, the
// pictures are of the whole window (bars included), and timed pictures come at the first frame that reaches
// each of their game seconds.
TEST(Display, AWideWindowGivesTheGameACentredViewAndTimedPicturesComeOnTheirSecond) {
  RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
  TempDir dir("wc-display-view");
  DisplayOptions options;
  options.offscreen = true;
  options.width = 960;
  options.height = 540;
  // The range of width over height the view may take. The window's 960 / 540 = 1.78 is above 0.8,
  // so the view is 0.8 * 540 = 432 wide, with (960 - 432) / 2 = 264 left on each side.
  options.aspects = {0.45f, 0.8f};
  options.screenshotDir = dir.path();
  // The later time is listed first, yet the pictures are expected in the order of game time.
  options.screenshotTimes = {0.1, 0.05};
  auto display = Display::Create(options);
  if (!display) GTEST_SKIP() << "no offscreen GL on this machine";
  EXPECT_EQ(display->view(), (ViewRect{264, 0, 432, 540}));
  EXPECT_EQ(Screen::width(), 432);
  EXPECT_EQ(Screen::height(), 540);

  TestWorld world;
  Registration displayModule = world.engine().AddModule(ModulePhase::Render, *display);
  world.AddScene("Red", R"({"objects": [{"name": "Cam", "tag": "MainCamera",
    "components": [{"type": "Camera", "backgroundColor": "#FF0000"}]}]})");
  ASSERT_TRUE(world.Load("Red"));
  world.Step(10);  // 1/60 s a frame: past both seconds
  displayModule.Reset();

  std::vector<std::string> names;
  for (const auto& p : display->screenshotsWritten()) names.push_back(p.filename().string());
  // The scene's first frame comes first, then the timed pictures at about the third and sixth of
  // ten frames. Each name appears once, though later frames are past its second too.
  EXPECT_EQ(names, (std::vector<std::string>{"Red-1.png", "at-000.05s-Red.png", "at-000.10s-Red.png"}));
  std::ifstream in(display->screenshotsWritten().back(), std::ios::binary);
  std::vector<unsigned char> png{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(BigEndian(&png[16]), 960u);
  EXPECT_EQ(BigEndian(&png[20]), 540u);
  display.reset();
  // Screen's size is static, so the 432 by 540 of this view would otherwise carry over into later
  // tests of the process.
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

// The bars beside a landscape view are painted as deep water, lighter above than below, with the view's shadow
// on them, not left as a flat clear.
TEST(Display, TheBarsBesideAWideViewAreWaterWithTheViewsShadow) {
  RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
  DisplayOptions options;
  options.offscreen = true;
  options.width = 960;
  options.height = 540;
  options.aspects = {0.45f, 0.8f};
  auto display = Display::Create(options);
  if (!display) GTEST_SKIP() << "no offscreen GL on this machine";
  const ViewRect view = display->view();
  // The sample points below rest on this rectangle: the view covers x 264 to 695, the bars 0 to
  // 263 and 696 to 959.
  ASSERT_EQ(view, (ViewRect{264, 0, 432, 540}));
  TestWorld world;
  world.AddScene("Red", R"({"objects": [{"name": "Cam", "tag": "MainCamera",
    "components": [{"type": "Camera", "backgroundColor": "#FF0000"}]}]})");
  ASSERT_TRUE(world.Load("Red"));
  world.Step();
  display->renderer().RenderFrame(world.engine(), view, 960, 540, nullptr);
  const std::vector<std::uint8_t> px = display->renderer().ReadPixels(960, 540);
  ASSERT_EQ(px.size(), 960u * 540u * 4u);
  struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
  };
  auto at = [&](int x, int y) {  // y from the bottom, as GL reads
    // Four bytes a pixel, rows without padding: (480, 270) starts at (270 * 960 + 480) * 4 =
    // 1038720.
    const std::size_t i = (static_cast<std::size_t>(y) * 960 + static_cast<std::size_t>(x)) * 4;
    return Rgb{px[i], px[i + 1], px[i + 2]};
  };
  EXPECT_GT(at(480, 270).r, 240);
  EXPECT_LT(at(480, 270).b, 15);
  for (int x : {10, 950}) {
    SCOPED_TRACE(x);
    const Rgb top = at(x, 530), bottom = at(x, 10);
    EXPECT_GT(top.b, top.r + 60);
    EXPECT_GT(top.sum(), bottom.sum() + 60);
    // The mirror of x = 10 is 949 and that of 950 is 9, so both bars must have the same brightness
    // at matching distances from the window's edge.
    EXPECT_EQ(top.sum(), at(960 - 1 - x, 530).sum());
  }
  // x = 262 and 697 are each the second pixel outside the view, where the shadow falls; 150 and
  // 810 lie over a hundred pixels out at the same height, so only the distance from the view
  // differs.
  EXPECT_LT(at(262, 270).sum() + 20, at(150, 270).sum());
  EXPECT_LT(at(697, 270).sum() + 20, at(810, 270).sum());
  display.reset();
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST(Display, KeptShaderProgramsDrawTheSamePictureAsFreshlyCompiledOnes) {
  RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
  TempDir cache("wc-programs");
  TestWorld world;
  // Toon and Water shading are both used, so both lit programs are needed to draw this scene.
  world.AddScene("Lit", R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 0, -4]},
     "components": [{"type": "Camera", "backgroundColor": "#202040"}]},
    {"name": "Sun", "transform": {"rotation": [50, 30, 0]}, "components": [{"type": "Light"}]},
    {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Cube", "color": "#E08030", "shading": "Toon"}]},
    {"name": "Sea", "transform": {"position": [0, -1, 0]},
     "components": [{"type": "MeshRenderer", "mesh": "Cube", "color": "#3080E0", "shading": "Water"}]}]})");
  ASSERT_TRUE(world.Load("Lit"));
  world.Step();

  // Each call makes and destroys its own display, so the cache folder is all that the first hands
  // to the second. The world is not stepped between the calls, so both draw the same moment.
  auto draw = [&](bool& drawn) {
    DisplayOptions options;
    options.offscreen = true;
    options.programCacheDir = cache.path();
    auto display = Display::Create(options);
    drawn = display != nullptr;
    if (!display) return std::vector<std::uint8_t>{};
    display->renderer().RenderFrame(world.engine(), display->pixelWidth(), display->pixelHeight(), nullptr);
    return display->renderer().ReadPixels(display->pixelWidth(), display->pixelHeight());
  };
  bool drawn = false;
  auto compiled = draw(drawn);
  if (!drawn) GTEST_SKIP() << "no offscreen GL on this machine";
  // Counts the folder's entries; the empty braces stand for the end iterator. The first display is
  // already gone here.
  auto kept = std::distance(std::filesystem::directory_iterator(cache.path()), {});
  if (kept == 0) GTEST_SKIP() << "this GL driver hands out no program binaries";
  EXPECT_GE(kept, 3) << "the sprite program and both lit programs";
  auto loaded = draw(drawn);
  // An unchanged count means the second display added no program under a new name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.path()), {}), kept);
  ASSERT_EQ(loaded.size(), compiled.size());
  EXPECT_TRUE(loaded == compiled);
}

}  // namespace
}  // namespace wc::testing
