// What a promotional clip costs the main loop: opening it, decoding it whole, and one game frame of a
// playing player (decode, RGBA conversion, texture write).
//   build/<dir>/bench/video/wc_video_bench
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiTextureRegistry.h"
#include "engine/video/VideoComponents.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/TestWorld.h"

namespace {

const char* kClip = "videos/kite_harbor.webm";

void UseShippedAssets() {
  if (!std::getenv("WC_ASSET_DIR")) wc::Assets::SetRoot(WC_BENCH_ASSET_DIR);
}

void BM_OpenClip(benchmark::State& state) {
  UseShippedAssets();
  for (auto _ : state) {
    wc::VideoDecoder d;
    std::string error;
    if (!d.Open(wc::Assets::Path(kClip), error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(d.width());
  }
}
BENCHMARK(BM_OpenClip)->Unit(benchmark::kMicrosecond);

// Every frame of the 3 s clip decoded and converted to RGBA at its own size.
void BM_DecodeWholeClipToRgba(benchmark::State& state) {
  UseShippedAssets();
  std::vector<std::uint8_t> rgba;
  for (auto _ : state) {
    wc::VideoDecoder d;
    std::string error;
    if (!d.Open(wc::Assets::Path(kClip), error)) state.SkipWithError(error.c_str());
    int frames = 0;
    while (d.DecodeNext(error)) {
      d.PresentAhead();
      d.ConvertShown(d.width(), d.height(), rgba, error);
      ++frames;
    }
    state.counters["frames"] = frames;
  }
}
BENCHMARK(BM_DecodeWholeClipToRgba)->Unit(benchmark::kMillisecond);

void BM_DecodeSoundTrack(benchmark::State& state) {
  UseShippedAssets();
  wc::VideoDecoder d;
  std::string error;
  if (!d.Open(wc::Assets::Path(kClip), error)) state.SkipWithError(error.c_str());
  std::vector<std::int16_t> samples;
  for (auto _ : state) {
    d.DecodeSound(44100, 2, samples, error);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(BM_DecodeSoundTrack)->Unit(benchmark::kMillisecond);

// One 60 Hz game frame of a looping player writing into a texture (a new picture every 4th frame at 15 fps).
void BM_PlayerFrameIntoTexture(benchmark::State& state) {
  UseShippedAssets();
  wc::RegisterVideoComponents(::wc::Context::Current().Get<wc::ComponentRegistry>());
  wc::testing::TestWorld world;
  world.AddScene("V", R"({"objects": [{"name": "Promo", "components": [{"type": "VideoPlayer",
      "clip": "videos/kite_harbor.webm", "loop": true, "playAudio": false}]}]})");
  if (!world.Load("V")) state.SkipWithError("scene did not load");
  auto* player = world.Find("Promo")->GetComponent<wc::VideoPlayer>();
  auto& registry = ::wc::Context::Current().Get<wc::ui::UiTextureRegistry>();
  std::uint32_t id = registry.Create("bench", player->width(), player->height(),
                                     std::vector<std::uint8_t>(static_cast<std::size_t>(player->width() * player->height() * 4)));
  player->SetTargetTexture(id);
  for (auto _ : state) world.Step();
  registry.Remove(id);
}
BENCHMARK(BM_PlayerFrameIntoTexture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
