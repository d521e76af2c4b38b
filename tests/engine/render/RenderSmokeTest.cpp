/*
 * Draws one offscreen frame of the "Preview" scene and judges the picture by its pixels. SetUp
 * registers the component types, loads and steps the world, renders, and reads the frame back into
 * a buffer that the tests share. They then either sample the whole buffer or take a node's world
 * position through the main camera to a pixel and compare colour channels there.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Model.h"
#include "engine/fx/FxComponents.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

struct Rgb {
  int r, g, b;
};

class RenderSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene names its components by type, so all three groups must be registered before Load.
    RegisterRenderComponents(Context::Current().Get<ComponentRegistry>());
    RegisterAnimComponents(Context::Current().Get<ComponentRegistry>());
    RegisterFxComponents(Context::Current().Get<ComponentRegistry>());
    DisplayOptions options;
    options.offscreen = true;
    display = Display::Create(options);
    // Skipping in SetUp also keeps the test body from running, so the tests use display without
    // checking it.
    if (!display) GTEST_SKIP() << "no offscreen GL on this machine";
    ASSERT_TRUE(world.Load("Preview"));
    world.Step();
    w = display->pixelWidth();
    h = display->pixelHeight();
    display->renderer().RenderFrame(world.engine(), w, h, nullptr);
    pixels = display->renderer().ReadPixels(w, h);
    // Four bytes per pixel is the layout that the indexing below relies on.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h * 4));
  }

  // The colour the main camera shows at a world point (averaged over a few pixels).
  Rgb At(Vector3 world) const {
    // The parameter hides the fixture's world member; here it is the point to look up.
    Vector3 s = Camera::main()->WorldToScreenPoint(world);
    EXPECT_GT(s.z, 0);
    int x0 = static_cast<int>(s.x), y0 = static_cast<int>(s.y);
    // The margin of two pixels leaves room for the 3 by 3 block read around the point.
    EXPECT_TRUE(x0 >= 2 && y0 >= 2 && x0 < w - 2 && y0 < h - 2) << "off screen: " << s.x << "," << s.y;
    Rgb sum{0, 0, 0};
    int n = 0;
    for (int y = std::max(0, y0 - 1); y <= std::min(h - 1, y0 + 1); ++y) {
      for (int x = std::max(0, x0 - 1); x <= std::min(w - 1, x0 + 1); ++x) {
        // Rows lie one after another, w pixels each: with w = 100, the pixel x = 3, y = 2 starts
        // at byte (200 + 3) * 4 = 812.
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
        sum.r += p[0], sum.g += p[1], sum.b += p[2];
        ++n;
      }
    }
    return {sum.r / n, sum.g / n, sum.b / n};
  }
  Transform* Node(const std::string& object, const std::string& node) const {
    // EXPECT_NE records a failure but carries on, so o is tested again before it is used.
    GameObject* o = world.Find(object);
    EXPECT_NE(o, nullptr) << object;
    Transform* t = o ? o->GetComponent<Model>()->FindNode(node) : nullptr;
    EXPECT_NE(t, nullptr) << object << "/" << node;
    return t;
  }

  TestWorld world;
  std::unique_ptr<Display> display;
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels;
};

TEST_F(RenderSmokeTest, PictureIsNotBlank) {
  std::set<std::uint32_t> colours;
  // A stride of 28 bytes samples every seventh pixel and stays on a red byte. Alpha is left out of
  // the packed colour.
  for (std::size_t i = 0; i < pixels.size(); i += 4 * 7)
    colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
  EXPECT_GT(colours.size(), 200u);
  EXPECT_GT(display->renderer().lastFrameStats().drawCalls, 20);
}

TEST_F(RenderSmokeTest, ExpectedColoursAppearWhereTheCameraSeesThem) {
  // The clown fish is orange (seen through the water's tint).
  Rgb fish = At(Node("Fish_clown0", "Body")->TransformPoint({0.15f, 0.05f, 0}));
  // Channels are compared with each other, not with fixed values, which leaves room for changes in
  // lighting: with blue at 100, red must be at least 141.
  EXPECT_GT(fish.r, fish.b + 40) << fish.r << " " << fish.g << " " << fish.b;
  // The sailor's shirt is blue.
  Rgb shirt = At(Node("Customer", "Torso")->TransformPoint({0, 0.3f, -0.17f}));
  EXPECT_GT(shirt.b, shirt.r + 60) << shirt.r << " " << shirt.g << " " << shirt.b;
  // The counter's front is wood: red over green over blue.
  Rgb wood = At(Node("Counter", "Front")->TransformPoint({0.4f, 0.47f, -0.46f}));
  EXPECT_GT(wood.r, wood.g);
  EXPECT_GT(wood.g, wood.b);
  // The arm's sleeve is blue and lit: brighter where the light falls than the darkest blue.
  Rgb sleeve = At(Node("Arm", "ShoulderR")->TransformPoint({0, 0, 0.45f}));
  EXPECT_GT(sleeve.b, sleeve.r + 60) << sleeve.r << " " << sleeve.g << " " << sleeve.b;
}

}  // namespace
}  // namespace wc::testing
