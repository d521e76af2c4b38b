// The still scenery kept between frames: a run of frames in which things move, change colour, change shape,
// go away and the camera moves, drawn with the kept picture and without it, comes out the same pixel for pixel,
// and the kept picture is really used in the frames where nothing it holds has changed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ViewFit.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/OffscreenDisplay.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// A flat square of side 2 in the xy plane facing -z (towards the camera), two triangles.
std::shared_ptr<Mesh> Square() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "square";
  mesh->positions = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  mesh->normals.assign(4, {0, 0, -1});
  mesh->indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

// A backdrop filling the view, a counter in front of it, a fish that swims behind the counter's edge (so the
// copied depth must hide part of it) and a transparent water band that moves with time.
struct Shop {
  TestWorld world;
  std::shared_ptr<Mesh> backdropMesh = Square();
  MeshRenderer* backdrop = nullptr;
  MeshRenderer* counter = nullptr;
  GameObject* fish = nullptr;

  Shop() {
    world.AddScene("Shop", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "backgroundColor": "#203040"}]},
      {"name": "Sun", "transform": {"rotation": [30, -20, 0]}, "components": [{"type": "Light"}]}]})");
    EXPECT_TRUE(world.Load("Shop"));
    backdrop = Add("Backdrop", {0, 0, 5}, {9, 9, 1}, backdropMesh);
    backdrop->material.baseColor = {0.9f, 0.8f, 0.6f, 1};
    counter = Add("Counter", {0, -1.5f, 1}, {3, 1, 1}, Square());
    counter->material.baseColor = {0.6f, 0.3f, 0.1f, 1};
    MeshRenderer* f = Add("Fish", {-2, -0.6f, 2}, {0.8f, 0.5f, 1}, Square());
    f->material.baseColor = {0.2f, 0.5f, 0.9f, 1};
    f->material.shading = Shading::Flat;
    fish = &f->gameObject();
    MeshRenderer* water = Add("Water", {0, -3, 0}, {6, 1.5f, 1}, Square());
    water->material.shading = Shading::Water;
    water->material.transparent = true;
    water->material.baseColor = {0.3f, 0.7f, 0.95f, 0.4f};
  }

  MeshRenderer* Add(const std::string& name, Vector3 position, Vector3 scale, std::shared_ptr<Mesh> mesh) {
    GameObject* o = world.engine().CreateGameObject(name);
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(std::move(mesh));
    return r;
  }

  // What happens before frame `i` is drawn: the fish swims every frame, the rest now and then.
  void Before(int i) {
    fish->transform().SetPosition({-2.0f + 0.3f * static_cast<float>(i), -0.6f, 2});
    if (i == 6) backdrop->material.baseColor = {0.5f, 0.8f, 0.6f, 1};
    if (i == 10) Camera::main()->transform().SetPosition({0.2f, 0.1f, -10});
    if (i == 14) counter->gameObject().SetActive(false);
    if (i == 18) {
      backdropMesh->positions[2] = {1, 0.6f, 0};
      backdropMesh->MarkChanged();
    }
    if (i == 22) counter->gameObject().SetActive(true);
  }
};

constexpr int kFrames = 26;

struct Frames {
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<int> kept;
};

Frames Draw(Display& display, bool keep, const ViewRect& view) {
  Renderer& renderer = display.renderer();
  renderer.SetKeepsStillScenery(keep);
  Shop shop;
  Frames run;
  const int w = display.pixelWidth(), h = display.pixelHeight();
  for (int i = 0; i < kFrames; ++i) {
    shop.Before(i);
    shop.world.Step();
    renderer.RenderFrame(shop.world.engine(), view, w, h, nullptr);
    run.frames.push_back(renderer.ReadPixels(w, h));
    run.kept.push_back(renderer.lastFrameStats().keptDraws);
  }
  return run;
}

class StillSceneryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = OpenOffscreenDisplay();
    if (!display) GTEST_SKIP() << "no offscreen GL on this machine";
  }
  void TearDown() override {
    if (display) display->renderer().SetKeepsStillScenery(keptByDefault);
  }
  std::unique_ptr<Display> display;
  bool keptByDefault = true;
};

TEST_F(StillSceneryTest, FramesDrawnOverTheKeptPictureMatchFramesDrawnWhole) {
  keptByDefault = display->renderer().keepsStillScenery();
  const int w = display->pixelWidth(), h = display->pixelHeight();
  struct Case {
    const char* name;
    ViewRect view;
  };
  // The whole window, and a view inside bars (the copy lands at the view's place, clipped to it).
  const Case cases[] = {{"whole window", {0, 0, w, h}}, {"view inside bars", {24, 40, w - 48, h - 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames kept = Draw(*display, true, c.view);
    Frames whole = Draw(*display, false, c.view);
    ASSERT_EQ(kept.frames.size(), whole.frames.size());
    int framesFromThePicture = 0;
    for (int i = 0; i < kFrames; ++i) {
      EXPECT_EQ(whole.kept[i], 0) << "frame " << i;
      framesFromThePicture += kept.kept[i] > 0;
      // Compared whole: a mismatch names the frame, not half a million pixels.
      EXPECT_TRUE(kept.frames[i] == whole.frames[i]) << "frame " << i << " differs";
    }
    // Still for two frames, then kept; each change costs a few frames drawn whole.
    EXPECT_TRUE(kept.kept[4] > 0 && kept.kept[8] > 0 && kept.kept[25] > 0);
    EXPECT_GE(framesFromThePicture, 12);
  }
}

}  // namespace
}  // namespace wc::testing
