// One 540x960 offscreen frame of 12 swimming fish, a customer, the counter, the water and the arm.
//   SDL_VIDEODRIVER=offscreen WC_ASSET_DIR=assets build/<dir>/bench/render/render_bench
#include <benchmark/benchmark.h>

#include "engine/anim/AnimComponents.h"
#include "engine/fx/FxComponents.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace {

std::string SceneWithTwelveFish() {
  const char* kinds[] = {"clown", "tuna", "puffer", "angel", "shark", "salmon"};
  std::string objects = R"(
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0.8, -9], "rotation": [6, 0, 0]},
     "components": [{"type": "Camera", "backgroundColor": "#8FD3F4"}]},
    {"name": "Sun", "transform": {"rotation": [40, -30, 0]}, "components": [{"type": "Light"}]},
    {"name": "Backdrop", "transform": {"position": [0, 1.2, 4]}, "components": [{"type": "Model", "model": "backdrop"}]},
    {"name": "Counter", "transform": {"position": [0, 1.2, 1.4]}, "components": [{"type": "Model", "model": "counter"}]},
    {"name": "Customer", "transform": {"position": [-0.4, 1.45, 2.3], "scale": [1.25, 1.25, 1.25]},
     "components": [{"type": "Model", "model": "customer_chef"}, {"type": "Animator", "defaultState": "Walk"}]},
    {"name": "Arm", "transform": {"position": [0.6, -1.75, -5.6], "rotation": [-12, -15, 0], "scale": [1.2, 1.2, 1.2]},
     "components": [{"type": "Model", "model": "arm"}]},
    {"name": "Water", "transform": {"position": [0, 0.3, 0]},
     "components": [{"type": "Model", "model": "water_band", "shading": "Water", "tint": [0.3, 0.7, 0.95, 0.3]}]})";
  for (int i = 0; i < 12; ++i) {
    float x = -2.4f + 0.45f * static_cast<float>(i);
    float y = -0.3f - 0.11f * static_cast<float>((i * 5) % 12);
    objects += ",\n{\"name\": \"Fish" + std::to_string(i) + "\", \"transform\": {\"position\": [" + std::to_string(x) +
               ", " + std::to_string(y) + ", 0], \"rotation\": [0, " + (i % 2 ? "180" : "0") +
               ", 0], \"scale\": [0.8, 0.8, 0.8]}, \"components\": [{\"type\": \"Model\", \"model\": \"fish_" +
               kinds[i % 6] + "\"}, {\"type\": \"Animator\", \"defaultState\": \"Swim\"}]}";
  }
  return "{\"objects\": [" + objects + "]}";
}

void BM_OffscreenFrame540x960(benchmark::State& state) {
  wc::RegisterRenderComponents(wc::ComponentRegistry::Global());
  wc::RegisterAnimComponents(wc::ComponentRegistry::Global());
  wc::RegisterFxComponents(wc::ComponentRegistry::Global());
  wc::DisplayOptions options;
  options.offscreen = true;
  auto display = wc::Display::Create(options);
  if (!display) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  wc::testing::TestWorld world;
  world.AddScene("Twelve", SceneWithTwelveFish());
  if (!world.Load("Twelve")) {
    state.SkipWithError("scene did not load");
    return;
  }
  int w = display->pixelWidth(), h = display->pixelHeight();
  auto& renderer = display->renderer();
  world.Step(2);
  renderer.RenderFrame(world.engine(), w, h, nullptr);
  for (auto _ : state) {
    world.Step();  // animators move every fish, as in the game
    renderer.RenderFrame(world.engine(), w, h, nullptr);
    // Reading one pixel waits for the software rasteriser to finish the frame.
    benchmark::DoNotOptimize(renderer.ReadPixels(1, 1));
  }
  state.counters["draw_calls"] = renderer.lastFrameStats().drawCalls;
  state.counters["triangles"] = renderer.lastFrameStats().triangles;
}
BENCHMARK(BM_OffscreenFrame540x960)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
