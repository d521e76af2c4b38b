// One 540x960 offscreen frame of 12 swimming fish, a customer, the counter, the water and the arm.
//   SDL_VIDEODRIVER=offscreen WC_ASSET_DIR=assets build/<dir>/bench/render/render_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/render/BenchScenes.h"
#include "engine/anim/AnimComponents.h"
#include "engine/fx/FxComponents.h"
#include "engine/platform/Display.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "tests/support/TestWorld.h"

// Every C++ allocation of the program is counted, so a frame's share shows in the report. The GL driver is C and
// allocates with malloc: what is counted is the game's and the engine's own.
namespace {
std::atomic<long long> allocations{0};
}  // namespace

// GCC takes the free() inside these replacements for a mismatch with the operator new they pair with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
  // A few frames first: the driver builds its pipelines, and the renderer keeps what stays still, before the
  // steady frames are timed.
  for (int i = 0; i < 4; ++i) {
    world.Step();
    renderer.RenderFrame(world.engine(), w, h, nullptr);
    benchmark::DoNotOptimize(renderer.ReadPixels(1, 1));
  }
  long long stepAllocations = 0, renderAllocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = allocations.load(std::memory_order_relaxed);
    world.Step();  // animators move every fish, as in the game
    const long long stepped = allocations.load(std::memory_order_relaxed);
    renderer.RenderFrame(world.engine(), w, h, nullptr);
    const long long rendered = allocations.load(std::memory_order_relaxed);
    // Reading one pixel waits for the software rasteriser to finish the frame (its buffer is the bench's own).
    benchmark::DoNotOptimize(renderer.ReadPixels(1, 1));
    stepAllocations += stepped - before;
    renderAllocations += rendered - stepped;
    ++frames;
  }
  if (frames > 0) {
    state.counters["allocs_step"] = static_cast<double>(stepAllocations) / static_cast<double>(frames);
    state.counters["allocs_render"] = static_cast<double>(renderAllocations) / static_cast<double>(frames);
  }
  state.counters["draw_calls"] = renderer.lastFrameStats().drawCalls;
  state.counters["triangles"] = renderer.lastFrameStats().triangles;
  state.counters["kept_draws"] = renderer.lastFrameStats().keptDraws;
}
// Real time: the rasteriser works on its own threads, so the calling thread's CPU time says little.
BENCHMARK(BM_OffscreenFrame540x960)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
