// One 540x960 offscreen frame of 12 swimming fish, a customer, the counter, the water and the arm.
//   SDL_VIDEODRIVER=offscreen WC_ASSET_DIR=assets build/<dir>/bench/render/render_bench
#include <benchmark/benchmark.h>

#include "bench/render/BenchScenes.h"
#include "engine/anim/AnimComponents.h"
#include "engine/fx/FxComponents.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

namespace {

void BM_OffscreenFrame540x960(benchmark::State& state) {
  wc::RegisterRenderComponents(::wc::Context::Current().Get<wc::ComponentRegistry>());
  wc::RegisterAnimComponents(::wc::Context::Current().Get<wc::ComponentRegistry>());
  wc::RegisterFxComponents(::wc::Context::Current().Get<wc::ComponentRegistry>());
  wc::DisplayOptions options;
  options.offscreen = true;
  auto display = wc::Display::Create(options);
  if (!display) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  wc::testing::TestWorld world;
  world.AddScene("Twelve", wc::bench::SceneWithTwelveFish());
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
// Real time: the rasteriser works on its own threads, so the calling thread's CPU time says little.
BENCHMARK(BM_OffscreenFrame540x960)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
