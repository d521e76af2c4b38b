// Frame cost of the engine loop with many behaviours that each have a per-frame hook.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

class Spinner : public wc::Behaviour {
 public:
  float angle = 0;
  void Update() override { angle += 90.0f * wc::Time::deltaTime(); }
};

void BM_FrameWithBehaviours(benchmark::State& state) {
  wc::Log::SetConsoleEnabled(false);
  wc::Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.CreateGameObject("Spinner")->AddComponent<Spinner>();
  engine.Frame();
  for (auto _ : state) engine.Frame();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithNestedBehaviours(benchmark::State& state) {
  // The same count spread over 100 parents of 10 children, as scene files build them.
  wc::Log::SetConsoleEnabled(false);
  wc::Engine engine;
  for (int p = 0; p < 100; ++p) {
    wc::GameObject* parent = engine.CreateGameObject("Group");
    for (int c = 0; c < 10; ++c) engine.CreateGameObject("Spinner", &parent->transform())->AddComponent<Spinner>();
  }
  engine.Frame();
  for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_FrameWithNestedBehaviours)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
