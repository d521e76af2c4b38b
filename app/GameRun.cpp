#include "app/GameRun.h"

#include <chrono>
#include <iostream>

#include "app/Boot.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene_io/SceneFiles.h"

namespace wc::app {
namespace {

std::uint32_t SeedFrom(const Settings& settings) {
  auto seed = settings.GetInt("engine.random_seed");
  if (seed != 0) return static_cast<std::uint32_t>(seed);
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void TracePrefsWrites(prefs::PrefsStore& store) {
  store.SetWriteListener([](std::string_view key, const std::optional<prefs::Value>& value) {
    if (!Trace::IsOpen()) return;
    if (!value) {
      Trace::Record("prefs", {{"key", std::string(key)}, {"deleted", true}});
    } else if (auto* i = std::get_if<std::int32_t>(&*value)) {
      Trace::Record("prefs", {{"key", std::string(key)}, {"value", std::int64_t{*i}}});
    } else {
      Trace::Record("prefs", {{"key", std::string(key)}, {"value", std::get<std::string>(*value)}});
    }
  });
}

}  // namespace

int RunGame(const RunOptions& options) {
  Settings& settings = Settings::Global();
  if (options.traceFile && !Trace::Open(options.traceFile->string())) {
    std::cerr << "wendlecove: cannot write the trace file " << options.traceFile->string() << "\n";
    return 2;
  }

  std::filesystem::path dataDir = ResolveDataDir(options.dataDir);
  std::unique_ptr<prefs::PrefsStore> store;
  try {
    std::filesystem::create_directories(dataDir);
    store = prefs::PrefsStore::Open(dataDir);
  } catch (const std::exception& e) {
    Log::Error(std::string("The save store cannot be opened: ") + e.what());
    return 1;
  }
  prefs::PlayerPrefs::SetStore(store.get());
  TracePrefsWrites(*store);

  EngineOptions engineOptions;
  engineOptions.headless = options.headless;
  engineOptions.fixedDeltaTime = static_cast<float>(settings.GetDouble("engine.fixed_delta_time"));
  engineOptions.randomSeed = SeedFrom(settings);
  int exitCode = 0;
  {
    Engine engine(engineOptions);
    auto files = std::make_shared<SceneFiles>(Assets::Root());
    SceneFiles::SetCurrent(files.get());
    engine.SetSceneSource(files);
    engine.sceneLoaded().AddListener([](Scene& scene) { Trace::Record("scene", {{"name", scene.name()}}); });
    if (!options.headless) {
      Log::Warning("This build has no display yet; running headless.");
    }

    std::string first = options.scene.empty() ? settings.GetString("engine.first_scene") : options.scene;
    if (!engine.LoadFirstScene(first)) {
      exitCode = 1;
    } else {
      for (int frame = 0; !engine.quitRequested() && (options.frames < 0 || frame < options.frames); ++frame) {
        engine.Frame();
        Trace::SetGameTime(engine.unscaledFrameTime());
      }
    }
    SceneFiles::SetCurrent(nullptr);
  }
  prefs::PlayerPrefs::SetStore(nullptr);
  Trace::Close();
  return exitCode;
}

}  // namespace wc::app
