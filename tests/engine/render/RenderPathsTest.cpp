// Draws meshes that take the renderer's less common paths (32-bit indices, no vertex colours, vertex colours
// switched off, every light model) and checks each lands on screen in the colour it should.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/engine/render/OffscreenDisplay.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

// A flat square of side 2 in the xy plane facing -z (towards the camera), as an n x n grid of cells.
std::shared_ptr<Mesh> Grid(int n, bool withColors, Color color) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "grid";
  for (int y = 0; y <= n; ++y) {
    for (int x = 0; x <= n; ++x) {
      mesh->positions.push_back({-1 + 2.0f * static_cast<float>(x) / static_cast<float>(n),
                                 -1 + 2.0f * static_cast<float>(y) / static_cast<float>(n), 0});
      mesh->normals.push_back({0, 0, -1});
      if (withColors) mesh->colors.push_back(color);
    }
  }
  auto at = [n](int x, int y) { return static_cast<std::uint32_t>(y * (n + 1) + x); };
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Clockwise seen from -z.
      mesh->indices.insert(mesh->indices.end(), {at(x, y), at(x, y + 1), at(x + 1, y + 1)});
      mesh->indices.insert(mesh->indices.end(), {at(x, y), at(x + 1, y + 1), at(x + 1, y)});
    }
  }
  return mesh;
}

// A unit-grid square whose vertices come after 70,000 unused ones, so its indices need 32 bits.
std::shared_ptr<Mesh> QuadAfterManyVertices() {
  auto mesh = Grid(1, false, {});
  auto first = static_cast<std::uint32_t>(70000);
  std::vector<Vector3> positions(first, Vector3{100, 100, 0});
  positions.insert(positions.end(), mesh->positions.begin(), mesh->positions.end());
  mesh->positions = positions;
  mesh->normals.assign(mesh->positions.size(), {0, 0, -1});
  for (auto& i : mesh->indices) i += first;
  return mesh;
}

class RenderPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = OpenOffscreenDisplay();
    if (!display) GTEST_SKIP() << "no offscreen GL on this machine";
    world.AddScene("Paths", R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "backgroundColor": "#000000"}]},
      {"name": "Sun", "transform": {"rotation": [0, 0, 0]}, "components": [{"type": "Light"}]}]})");
    ASSERT_TRUE(world.Load("Paths"));
  }

  MeshRenderer& Add(const std::string& name, Vector3 position, std::shared_ptr<Mesh> mesh) {
    GameObject* o = world.engine().CreateGameObject(name);
    o->transform().SetPosition(position);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(std::move(mesh));
    return *r;
  }

  // The colour drawn at a world point.
  std::array<int, 3> At(Vector3 point) {
    int w = display->pixelWidth(), h = display->pixelHeight();
    if (pixels.empty()) {
      world.Step();
      display->renderer().RenderFrame(world.engine(), w, h, nullptr);
      pixels = display->renderer().ReadPixels(w, h);
    }
    Vector3 s = Camera::main()->WorldToScreenPoint(point);
    auto x = static_cast<std::size_t>(s.x), y = static_cast<std::size_t>(s.y);
    const std::uint8_t* p = &pixels[(y * static_cast<std::size_t>(w) + x) * 4];
    return {p[0], p[1], p[2]};
  }

  TestWorld world;
  std::unique_ptr<Display> display;
  std::vector<std::uint8_t> pixels;
};

TEST_F(RenderPathsTest, EveryIndexWidthAndColourSourceDraws) {
  MeshRenderer& big = Add("Big", {-2.5f, 2, 0}, QuadAfterManyVertices());
  MeshRenderer& plain = Add("Plain", {0, 2, 0}, Grid(2, false, {}));
  MeshRenderer& coloured = Add("Coloured", {2.5f, 2, 0}, Grid(2, true, {0, 1, 0, 1}));
  MeshRenderer& colourOff = Add("ColourOff", {2.5f, -1, 0}, Grid(2, true, {0, 1, 0, 1}));
  for (MeshRenderer* r : {&big, &plain, &coloured, &colourOff}) r->material.shading = Shading::Unlit;
  big.material.baseColor = {1, 0, 0, 1};
  plain.material.baseColor = {0, 0, 1, 1};
  colourOff.material.baseColor = {1, 0, 1, 1};
  colourOff.material.vertexColors = false;

  EXPECT_EQ(At({-2.5f, 2, 0}), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(At({0, 2, 0}), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(At({2.5f, 2, 0}), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(At({2.5f, -1, 0}), (std::array<int, 3>{255, 0, 255}));
  EXPECT_EQ(At({0, -3.5f, 0}), (std::array<int, 3>{0, 0, 0}));  // nothing there: the background
}

TEST_F(RenderPathsTest, EveryLightModelDrawsLitColour) {
  struct Case {
    Shading shading;
    float x;
  };
  const Case cases[] = {{Shading::Flat, -3}, {Shading::Toon, -1}, {Shading::Unlit, 1}, {Shading::Water, 3}};
  for (const Case& c : cases) {
    MeshRenderer& r = Add("Quad", {c.x, 0, 0}, Grid(2, false, {}));
    r.material.shading = c.shading;
    r.material.baseColor = {0.9f, 0.5f, 0.1f, 1};
  }
  for (const Case& c : cases) {
    auto rgb = At({c.x, 0, 0});
    EXPECT_GT(rgb[0], rgb[2] + 40) << "shading " << static_cast<int>(c.shading);
    EXPECT_GT(rgb[0], 60) << "shading " << static_cast<int>(c.shading);
  }
}

// A frame that built programs lets the driver's compiler go at its end; a look first met later is compiled
// again from nothing and draws as it would have.
TEST_F(RenderPathsTest, ALookFirstMetAfterTheCompilerWasReleasedStillDraws) {
  MeshRenderer& unlit = Add("Unlit", {-2, 0, 0}, Grid(2, false, {}));
  unlit.material.shading = Shading::Unlit;
  unlit.material.baseColor = {1, 0, 0, 1};
  EXPECT_EQ(At({-2, 0, 0}), (std::array<int, 3>{255, 0, 0}));
  MeshRenderer& water = Add("Water", {2, 0, 0}, Grid(2, false, {}));
  water.material.shading = Shading::Water;
  water.material.baseColor = {0.9f, 0.5f, 0.1f, 1};
  pixels.clear();
  auto rgb = At({2, 0, 0});
  EXPECT_GT(rgb[0], rgb[2] + 40);
  EXPECT_GT(rgb[0], 60);
  EXPECT_EQ(At({-2, 0, 0}), (std::array<int, 3>{255, 0, 0}));
}

// Each plain light model with and without vertex colours is a program of its own; drawn together in one frame, in an
// order that switches programs back and forth, each quad looks as it does drawn alone.
TEST_F(RenderPathsTest, EveryLookDrawsTheSameBesideTheOthers) {
  struct Case {
    Shading shading;
    bool vertexColors;
    Color base;
    Vector3 at;
  };
  const Case cases[] = {
      {Shading::Toon, true, {0.9f, 0.5f, 0.1f, 1}, {-3, 2, 0}},  {Shading::Flat, false, {0.2f, 0.8f, 0.3f, 1}, {0, 2, 0}},
      {Shading::Toon, false, {0.3f, 0.4f, 0.9f, 1}, {3, 2, 0}},  {Shading::Unlit, true, {0.6f, 0.6f, 0.6f, 1}, {-3, -1, 0}},
      {Shading::Flat, true, {0.9f, 0.2f, 0.7f, 1}, {0, -1, 0}},  {Shading::Unlit, false, {0.1f, 0.7f, 0.8f, 1}, {3, -1, 0}}};
  std::vector<MeshRenderer*> quads;
  for (const Case& c : cases) {
    MeshRenderer& r = Add("Quad", c.at, Grid(2, true, {0.5f, 1, 0.25f, 1}));
    r.material.shading = c.shading;
    r.material.vertexColors = c.vertexColors;
    r.material.baseColor = c.base;
    quads.push_back(&r);
  }
  std::vector<std::array<int, 3>> together;
  for (const Case& c : cases) {
    together.push_back(At(c.at));
    EXPECT_NE(together.back(), (std::array<int, 3>{0, 0, 0})) << "a quad is off screen";
  }
  for (std::size_t i = 0; i < quads.size(); ++i) {
    for (std::size_t j = 0; j < quads.size(); ++j) quads[j]->SetEnabled(i == j);
    pixels.clear();
    EXPECT_EQ(At(cases[i].at), together[i]) << "quad " << i;
  }
}

// Transparent meshes at one depth draw in the scenes' order, the later one on top, however they joined the
// renderer's lists: a picture never depends on which of them was enabled last.
TEST_F(RenderPathsTest, TransparentMeshesAtOneDepthDrawInSceneOrder) {
  MeshRenderer& first = Add("First", {0, 0, 0}, Grid(2, false, {}));
  MeshRenderer& second = Add("Second", {0, 0, 0}, Grid(2, false, {}));
  for (MeshRenderer* r : {&first, &second}) {
    r->material.shading = Shading::Unlit;
    r->material.transparent = true;
  }
  first.material.baseColor = {1, 0, 0, 1};
  second.material.baseColor = {0, 0, 1, 1};
  first.SetEnabled(false);
  first.SetEnabled(true);  // joins after the second
  EXPECT_EQ(At({0, 0, 0}), (std::array<int, 3>{0, 0, 255}));
}

}  // namespace
}  // namespace wc::testing
