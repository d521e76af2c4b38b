#include "app/GameRun.h"

#include <chrono>
#include <future>
#include <iostream>

#include "app/Boot.h"
#include "app/ScenePreload.h"
#include "app/ServiceHost.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Trace.h"
#include "engine/platform/Display.h"
#include "engine/physics/LayerCollisionTable.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/scene_io/SceneFiles.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/AutoplayBot.h"
#include "sdk/notifications/PauseSchedule.h"
#ifdef __EMSCRIPTEN__
#include "engine/core/NoThreads.h"
#include "engine/platform/web/MainLoop.h"
#include "engine/prefs/web/SaveFlush.h"
#include "sdk/remote_config/WorkQueue.h"
#endif

namespace wc::app {
namespace {

std::uint32_t SeedFrom(const Settings& settings) {
  auto seed = settings.GetInt("engine.random_seed");
  if (seed != 0) return static_cast<std::uint32_t>(seed);
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void TracePrefsWrites(prefs::PrefsStore& store) {
  store.SetWriteListener([](std::string_view key, const std::optional<prefs::Value>& value) {
#ifdef __EMSCRIPTEN__
    // Committed: the page's storage gets it now (a write is durable when the flush completes).
    web::RequestSaveFlush();
#endif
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

struct Prepared {
  std::unique_ptr<prefs::PrefsStore> store;
  std::string storeError;
  std::unique_ptr<ServiceHost> services;
};

Prepared Prepare(const Settings& settings, const std::filesystem::path& dataDir, bool headless,
                 const std::string& firstScene) {
  Prepared prepared;
  try {
    std::filesystem::create_directories(dataDir);
    prepared.store = prefs::PrefsStore::Open(dataDir);
  } catch (const std::exception& e) {
    prepared.storeError = e.what();
    return prepared;
  }
  prefs::PlayerPrefs::SetStore(prepared.store.get());
  TracePrefsWrites(*prepared.store);
  try {
    prepared.services = std::make_unique<ServiceHost>(settings, dataDir, headless);
  } catch (...) {
    prefs::PlayerPrefs::SetStore(nullptr);  // the store goes with this frame
    throw;
  }
  PreloadSceneModels(Assets::Root(), firstScene);
  return prepared;
}

}  // namespace

int RunGame(const RunOptions& options) {
  Settings& settings = Settings::Global();
  if (options.traceFile && !Trace::Open(options.traceFile->string())) {
    std::cerr << "wendlecove: cannot write the trace file " << options.traceFile->string() << "\n";
    return 2;
  }

  // The save store, the services and the first scene's models need no display: they are made ready on a
  // second thread while the display opens, which is most of the start-up.
  std::filesystem::path dataDir = ResolveDataDir(options.dataDir);
  const std::string first = options.scene.empty() ? settings.GetString("engine.first_scene") : options.scene;
#ifdef WC_NO_THREADS
  constexpr auto kPreparePolicy = std::launch::deferred;  // made ready here, before the display opens
#else
  constexpr auto kPreparePolicy = std::launch::async;
#endif
  auto preparing = std::async(kPreparePolicy, [&] { return Prepare(settings, dataDir, options.headless, first); });

  // --- display (picture): a window, or an offscreen surface when only screenshots are asked for headless.
  std::unique_ptr<Display> display;
  if (!options.headless || options.screenshotDir) {
    DisplayOptions displayOptions;
    displayOptions.fullscreen = options.fullscreen;
    displayOptions.screenshotDir = options.screenshotDir;
    displayOptions.offscreen = options.headless;
    displayOptions.programCacheDir = dataDir / "shader-cache";
    display = Display::Create(displayOptions);
    if (!display && !options.headless) Log::Warning("No display could be opened; running headless.");
  }
  // --- end display

  Prepared prepared = preparing.get();
  if (!prepared.store) {
    Log::Error("The save store cannot be opened: " + prepared.storeError);
    return 1;
  }
  ServiceHost& services = *prepared.services;
  services.StartSound(options.headless);

  EngineOptions engineOptions;
  engineOptions.headless = options.headless || !display;
  engineOptions.fixedDeltaTime = static_cast<float>(settings.GetDouble("engine.fixed_delta_time"));
  engineOptions.randomSeed = SeedFrom(settings);
  int exitCode = 0;
  {
    Engine engine(engineOptions);
    auto files = std::make_shared<SceneFiles>(Assets::Root());
    SceneFiles::SetCurrent(files.get());
    engine.SetSceneSource(files);
    engine.sceneLoaded().AddListener([](Scene& scene) { Trace::Record("scene", {{"name", scene.name()}}); });
    PhysicsOptions physicsOptions;
    physicsOptions.layers = LayerCollisionTable::LoadOrDefault(Assets::Path("config/physics.json"));
    PhysicsWorld physics(std::move(physicsOptions));
    engine.AddModule(&physics);
    // Pointer events carry the world point under the finger, and UI conversions use the scene's main camera.
    ui::UiSystem::Global().SetMainCamera([]() -> const ScreenProjector* { return Camera::main(); });
    ui::UiSystem::Global().SetWorldRaycaster([&physics](const Ray& ray) -> std::optional<Vector3> {
      if (auto hit = physics.Raycast(ray.origin, ray.direction, 1000.0f)) return hit->point;
      return std::nullopt;
    });
    // Tweens before the UI, so layout sees this frame's tweened values; both before the display draws.
    tween::TweenModule tweens;
    ui::UiModule ui(display != nullptr);
    // The bot queues its pointer events before the UI routes them, so they land in the same frame.
    std::unique_ptr<AutoplayBot> bot;
    if (options.autoplayLevels > 0) {
      bot = std::make_unique<AutoplayBot>(AutoplayOptions{options.autoplayLevels,
                                                          *ParseBotStrategy(options.botStrategy),
                                                          engineOptions.randomSeed, true});
      engine.AddModule(bot.get());
    }
    engine.AddModule(&tweens);
    engine.AddModule(&ui);
    if (display) engine.AddModule(display.get());
    services.Attach(engine);
    notifications::PauseSchedule pauses(engine, options.pauseAt, options.resumeAt);
    engine.AddModule(&pauses);

    if (!engine.LoadFirstScene(first)) {
      exitCode = 1;
    } else {
      // The loading scene holds the long-lived services; a run that starts elsewhere brings them along.
      if (!engine.activeScene().Find("Services") && !files->Instantiate("Services", nullptr)) exitCode = 1;
      // A phone tells a starting app that it is in the foreground; behaviours hear it on the first frame.
      engine.NotifyPause(false);
#ifdef __EMSCRIPTEN__
      // The page's animation frames drive the game from here on; this call does not return.
      int framesRun = 0;
      auto frameSeconds = [&] { return display ? std::optional<float>(display->FrameSeconds()) : std::nullopt; };
      web::RunMainLoop({[&] {
#ifdef WC_NO_THREADS
                          sdk::RunPendingWork();
#endif
                          engine.Frame(frameSeconds());
                          Trace::SetGameTime(engine.unscaledFrameTime());
                          ++framesRun;
                          if (!engine.quitRequested() && (options.frames < 0 || framesRun < options.frames)) return true;
                          if (bot) std::cout << bot->Summary().ToJson() << std::endl;
                          return false;
                        },
                        [&](bool hidden) {
                          engine.NotifyPause(hidden);
                          if (!hidden) return;
                          // The behaviours hear it now and save what they owe: a hidden page may be closed
                          // without another frame.
                          engine.Frame(frameSeconds());
                          web::RequestSaveFlush();
                        }});
#endif
      for (int frame = 0; !engine.quitRequested() && (options.frames < 0 || frame < options.frames); ++frame) {
        engine.Frame(display && !options.headless ? std::optional<float>(display->FrameSeconds()) : std::nullopt);
        Trace::SetGameTime(engine.unscaledFrameTime());
      }
      if (bot) std::cout << bot->Summary().ToJson() << std::endl;
      if (engine.quitRequested() && !bot) {
        // Closing the window is leaving the app: behaviours hear the pause (and schedule what they owe).
        engine.NotifyPause(true);
        engine.Frame();
      }
    }
    services.Detach(engine);
    ui::UiSystem::Global().SetWorldRaycaster(nullptr);
    ui::UiSystem::Global().SetMainCamera(nullptr);
    SceneFiles::SetCurrent(nullptr);
  }
  prepared.services.reset();
  prefs::PlayerPrefs::SetStore(nullptr);
  Trace::Close();
  return exitCode;
}

}  // namespace wc::app
