// One 60 Hz frame of the game scene, headless: every behaviour, physics at 50 Hz, UI layout and pointer
// routing, with a finger swinging the arm back and forth through the school.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene_io/SceneFiles.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/UiSystem.h"
#include "game/foundation/PersistedValues.h"
#include "tests/support/GameSceneComponents.h"

namespace wc {
namespace {

void BM_GameSceneFrame(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  testing::RegisterGameSceneComponents();
  auto store = prefs::PrefsStore::OpenInMemory();
  Context::Current().Install<prefs::PrefsStore>(store.get());
  ClearedLevel::SetValue(9);  // past the tutorial
  {
    EngineOptions options;
    options.headless = true;
    Engine engine(options);
    auto files = std::make_shared<SceneFiles>(Assets::Root());
    Context::Current().Install<SceneFiles>(files.get());
    engine.SetSceneSource(files);
    PhysicsWorld physics(PhysicsOptions{Vector3{0, -9.81f, 0},
                                        LayerCollisionTable::LoadOrDefault(Assets::Path("config/physics.json"))});
    tween::TweenModule tweens;
    ui::UiModule uiModule;
    Registration physicsModule = engine.AddModule(ModulePhase::Simulation, physics);
    Registration tweenModule = engine.AddModule(ModulePhase::Tween, tweens);
    Registration uiModuleRegistration = engine.AddModule(ModulePhase::Ui, uiModule);
    if (!engine.LoadFirstScene("GameScene")) {
      state.SkipWithError("the game scene did not load");
      return;
    }
    for (int i = 0; i < 30; ++i) engine.Frame();
    ui::PointerInput::Down(0, {270, 300});
    int frame = 0;
    for (auto _ : state) {
      // A slow swing left and right that stays in the water band and never lifts.
      float x = 270 + 120 * std::sin(frame * 0.05f);
      ui::PointerInput::Move(0, {x, 300 + 30 * std::cos(frame * 0.07f)});
      engine.Frame();
      ++frame;
    }
    ui::PointerInput::Clear();
    Context::Current().Remove<SceneFiles>();
  }
  Context::Current().Remove<prefs::PrefsStore>();
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wc

BENCHMARK_MAIN();
