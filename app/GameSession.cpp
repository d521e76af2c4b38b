#include "app/GameSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <vector>

#include "app/Boot.h"
#include "app/DataFolderLock.h"
#include "app/ScenePreload.h"
#include "app/ServiceHost.h"
#include "engine/core/Assets.h"
#include "engine/core/ClockHold.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Registration.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Settings.h"
#include "engine/core/Trace.h"
#include "engine/core/WorkQueue.h"
#include "engine/platform/Display.h"
#include "engine/physics/LayerCollisionTable.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/scene_io/SceneFiles.h"
#include "engine/tween/TweenModule.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTextureRegistry.h"
#include "game/bot/AutoplayBot.h"
#include "sdk/notifications/PauseSchedule.h"
#ifdef __EMSCRIPTEN__
#include "engine/prefs/web/SaveFlush.h"
#endif

namespace wc::app {
namespace {

// The template of the long-lived services' objects (and the name of its root object).
constexpr const char* kServicesTemplate = "Services";

// While the clock is held, each call takes this much of queued main-loop work, and Idle waits at most this long.
constexpr auto kHeldSlice = std::chrono::milliseconds(5);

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
  Context::Current().Install<prefs::PrefsStore>(prepared.store.get());
  TracePrefsWrites(*prepared.store);
  try {
    prepared.services = std::make_unique<ServiceHost>(settings, dataDir, headless);
  } catch (...) {
    Context::Current().Remove<prefs::PrefsStore>();  // the store goes with this frame
    throw;
  }
  // On the worker, beside the first frame's pipeline build, the first scene's models come for free; one after
  // the other (no worker threads, as in a page) the scene's own load would only find them parsed twice over.
  if (WorkQueue::DefaultMode() != WorkMode::MainLoop) PreloadSceneModels(Assets::Root(), firstScene);
  return prepared;
}

std::string RunSummary(int frames, double gameSeconds, const std::vector<std::string>& scenes) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", gameSeconds);
  std::string text = "Played " + std::to_string(frames) + " frames, " + seconds + " game seconds; scenes:";
  for (const std::string& scene : scenes) text += " " + scene;
  return text;
}

}  // namespace

// Declared in the order of their making; Finish takes them down in the reverse order, explicitly.
struct GameSession::Parts {
  RunOptions options;
  Settings& settings = Context::Current().Get<Settings>();
  std::unique_ptr<DataFolderLock> lock;  // held from the start to the very end of the run
  bool traceOpened = false;
  std::filesystem::path dataDir;
  std::string firstScene;
  // The save store and the services, made on a worker beside the display's opening where threads exist.
  std::unique_ptr<WorkQueue> preparing;
  std::exception_ptr prepareFailure;
  Prepared prepared;
  // A run with a picture shows its first scene's first frame before the save store and the services are
  // ready, and takes them in at the start of its second frame.
  bool servicesPending = false;
  std::unique_ptr<Display> display;
  EngineOptions engineOptions;
  std::unique_ptr<Engine> engine;
  std::shared_ptr<SceneFiles> files;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<tween::TweenModule> tweens;
  std::unique_ptr<ui::UiModule> ui;
  std::unique_ptr<AutoplayBot> bot;
  std::unique_ptr<notifications::PauseSchedule> pauses;
  // The modules' places in the frame; dropped before the modules and the engine go.
  std::vector<Registration> modules;
  std::shared_ptr<ClockHold> clockHold;
  bool running = false;  // frames may run
  bool firstSceneLoaded = false;
  bool finished = false;
  bool botReported = false;
  bool leaveRequested = false;
  int frames = 0;
  int exitCode = 0;
  std::vector<std::string> scenesPlayed;  // in load order, each once

  bool ShouldEnd() const {
    return leaveRequested || engine->quitRequested() || (options.frames >= 0 && frames >= options.frames);
  }
  bool ClockHeld() const { return clockHold && clockHold->Held(); }
  bool WallClock() const { return display && !options.headless; }
  // The frame's time: the wall clock's in a window, where a suspended window's game stands still (its frames
  // still take queued work and services' turns, and draw nothing); the virtual clock's otherwise.
  std::optional<float> WallFrameSeconds() const {
    if (!WallClock()) return std::nullopt;
    float seconds = display->FrameSeconds();
    return display->suspended() ? 0.0f : seconds;
  }
  void PrepareNow() {
    try {
      prepared = Prepare(settings, dataDir, options.headless, firstScene);
    } catch (...) {
      prepareFailure = std::current_exception();
    }
  }
  // The preparation's end (made here when no worker made it): false, with the exit code, when the run cannot
  // go on without it.
  bool TakeServices() {
    if (preparing) {
      // Start-up may wait for its own preparation: no frame runs meanwhile.
      preparing->WaitIdle();
      preparing->Shutdown();
      preparing.reset();
    } else if (!prepared.store && !prepareFailure && prepared.storeError.empty()) {
      PrepareNow();
    }
    if (prepareFailure) {
      try {
        std::rethrow_exception(prepareFailure);
      } catch (const std::exception& e) {
        Log::Error(std::string("The game's services could not be made ready: ") + e.what());
      } catch (...) {
        Log::Error("The game's services could not be made ready: an unknown error");
      }
      exitCode = 1;
      return false;
    }
    if (!prepared.store) {
      Log::Error("The save store cannot be opened: " + prepared.storeError);
      exitCode = 1;
      return false;
    }
    prepared.services->StartSound(options.headless);
    clockHold = prepared.services->clockHold();
    return true;
  }
  void BuildEngine();
  bool LoadFirstScene();
  void AttachServices() {
    if (bot) modules.push_back(engine->AddModule(ModulePhase::Input, *bot));
    prepared.services->Attach(*engine);
    pauses = std::make_unique<notifications::PauseSchedule>(*engine, options.pauseAt, options.resumeAt);
    modules.push_back(engine->AddModule(ModulePhase::Services, *pauses));
  }
  // The long-lived services' objects, which read the saved values as they wake.
  bool BringServices() {
    // The loading scene holds the long-lived services (they have moved to the persistent scene as they woke);
    // a run that starts elsewhere brings them along.
    files->SetHeldBackTemplate("");
    const bool haveServices = engine->activeScene().Find(kServicesTemplate) || engine->persistentScene().Find(kServicesTemplate);
    if (!haveServices && !files->Instantiate(kServicesTemplate, nullptr)) exitCode = 1;
    // A phone tells a starting app that it is in the foreground; behaviours hear it on their first frame.
    engine->NotifyPause(false);
    return true;
  }
  // The start's second half for a run that showed its first frame first; false when the run cannot go on.
  bool CompleteStart() {
    servicesPending = false;
    if (!TakeServices()) return false;
    AttachServices();
    return BringServices();
  }
  // Once, when the run's frames end (or at Finish for a run cut short).
  void ReportBot() {
    if (!bot || botReported) return;
    botReported = true;
    std::cout << bot->Summary().ToJson() << std::endl;
  }
};

void GameSession::Parts::BuildEngine() {
  engineOptions.headless = options.headless || !display;
  if (!display) {
    // Cameras see the same screen as the UI, fitted from the settings (ApplyUiSettings).
    Vector2 screen = Context::Current().Get<ui::UiSystem>().ScreenSize();
    Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
  // Without a display no UI picture is ever drawn: a clip's frames need not become pixels.
  Context::Current().Get<ui::UiTextureRegistry>().SetDrawn(display != nullptr);
  engineOptions.fixedDeltaTime = static_cast<float>(settings.GetDouble("engine.fixed_delta_time"));
  engineOptions.randomSeed = SeedFrom(settings);
  engine = std::make_unique<Engine>(engineOptions);
  files = std::make_shared<SceneFiles>(Assets::Root());
  Context::Current().Install<SceneFiles>(files.get());
  engine->SetSceneSource(files);
  engine->sceneLoaded().AddListener([this](Scene& scene) {
    Trace::Record("scene", {{"name", scene.name()}});
    if (std::find(scenesPlayed.begin(), scenesPlayed.end(), scene.name()) == scenesPlayed.end())
      scenesPlayed.push_back(scene.name());
  });
  PhysicsOptions physicsOptions;
  physicsOptions.layers = LayerCollisionTable::LoadOrDefault(Assets::Path("config/physics.json"));
  physics = std::make_unique<PhysicsWorld>(std::move(physicsOptions));
  modules.push_back(engine->AddModule(ModulePhase::Simulation, *physics));
  // Pointer events carry the world point under the finger, and UI conversions use the scene's main camera.
  Context::Current().Get<ui::UiSystem>().SetMainCamera([]() -> const ScreenProjector* { return Camera::main(); });
  Context::Current().Get<ui::UiSystem>().SetWorldRaycaster([world = physics.get()](const Ray& ray) -> std::optional<Vector3> {
    if (auto hit = world->Raycast(ray.origin, ray.direction, 1000.0f)) return hit->point;
    return std::nullopt;
  });
  // Tweens before the UI, so layout sees this frame's tweened values; both before the display draws.
  tweens = std::make_unique<tween::TweenModule>();
  ui = std::make_unique<ui::UiModule>(display != nullptr);
  // The bot queues its pointer events before the UI routes them, so they land in the same frame. It reads
  // saved values, so it joins the frame with the services (AttachServices).
  if (options.autoplayLevels > 0) {
    bot = std::make_unique<AutoplayBot>(AutoplayOptions{options.autoplayLevels, *ParseBotStrategy(options.botStrategy),
                                                        engineOptions.randomSeed, true, options.botPresent == "double"});
  }
  modules.push_back(engine->AddModule(ModulePhase::Tween, *tweens));
  modules.push_back(engine->AddModule(ModulePhase::Ui, *ui));
  if (display) modules.push_back(engine->AddModule(ModulePhase::Render, *display));
}

bool GameSession::Parts::LoadFirstScene() {
  if (!engine->LoadFirstScene(firstScene)) {
    if (!files->Exists(firstScene)) {
      std::string names;
      for (const std::string& name : files->SceneNames()) names += (names.empty() ? "" : ", ") + name;
      Log::Error("The scenes in " + files->ScenePath(firstScene).parent_path().string() + ": " +
                 (names.empty() ? std::string("none") : names));
    }
    exitCode = 1;
    return false;
  }
  firstSceneLoaded = true;
  return true;
}

GameSession::GameSession(RunOptions options) : parts_(std::make_unique<Parts>()) {
  parts_->options = std::move(options);
}

GameSession::~GameSession() { Finish(); }

bool GameSession::Start() {
  Parts& p = *parts_;
  const RunOptions& options = p.options;
  // Before anything reads the folder: a second copy would read the first one's balance and counts and write
  // them back stale, and upload its outbox again.
  std::filesystem::path dataDir = ResolveDataDir(options.dataDir);
  p.lock = std::make_unique<DataFolderLock>(dataDir);
  if (!p.lock->held()) {
    std::cerr << "wendlecove: " << p.lock->error() << "\n";
    p.exitCode = 1;
    return false;
  }
  if (options.traceFile && !Trace::Open(options.traceFile->string())) {
    std::cerr << "wendlecove: cannot write the trace file " << options.traceFile->string() << "\n";
    p.exitCode = 2;
    return false;
  }
  p.traceOpened = true;

  // The save store, the services and the first scene's models need no display: they are made ready on a
  // work queue, started once the display is open: started before it, the worker's thread, files and
  // allocations made the driver's loading a few milliseconds slower (two cores). After it they are made
  // beside the first frame's pipeline build, before the second frame takes them. Without worker threads
  // they are made once the first frame is on the screen (or, without a picture, once the display would
  // have opened).
  p.dataDir = dataDir;
  p.firstScene = options.scene.empty() ? p.settings.GetString("engine.first_scene") : options.scene;

  // --- display (picture): a window, or an offscreen surface when only screenshots are asked for headless.
  if (!options.headless || options.screenshotDir) {
    DisplayOptions displayOptions;
    displayOptions.fullscreen = options.fullscreen;
    displayOptions.width = static_cast<int>(p.settings.GetInt("ui.screen_width"));
    displayOptions.height = static_cast<int>(p.settings.GetInt("ui.screen_height"));
    displayOptions.aspects = ui::ViewAspects(p.settings);
    displayOptions.maxFramesPerSecond = static_cast<int>(p.settings.GetInt("engine.max_fps"));
    displayOptions.screenshotDir = options.screenshotDir;
    displayOptions.screenshotTimes = options.screenshotAt;
    displayOptions.keyScreenshotDir = dataDir / "screenshots";
    displayOptions.offscreen = options.headless;
    displayOptions.programCacheDir = dataDir / "shader-cache";
    p.display = Display::Create(displayOptions);
    if (!p.display && !options.headless) Log::Warning("No display could be opened; running headless.");
  }
  // --- end display
  if (WorkQueue::DefaultMode() == WorkMode::Threaded) {
    p.preparing = std::make_unique<WorkQueue>("start-up");
    p.preparing->Post([&p] { p.PrepareNow(); });
  }

  if (p.display) {
    // The first scene's own objects read no saved value and need no service: the player sees them while the
    // services get ready. The services' objects, which read saved values as they wake, come with the second
    // frame.
    p.BuildEngine();
    p.files->SetHeldBackTemplate(kServicesTemplate);
    if (!p.LoadFirstScene()) return false;
    p.servicesPending = true;
  } else {
    if (!p.TakeServices()) return false;
    p.BuildEngine();
    p.AttachServices();
    if (!p.LoadFirstScene() || !p.BringServices()) return false;
  }
  p.running = true;
  if (p.engineOptions.headless && options.frames < 0 && !p.bot)
    Log::Info("Headless with neither --frames nor --autoplay: running until interrupted (Ctrl-C or SIGTERM)");
  return true;
}

bool GameSession::Frame() {
  Parts& p = *parts_;
  if (!p.running) return false;
  if (p.ShouldEnd()) {
    p.running = false;
    p.ReportBot();
    return false;
  }
  if (p.servicesPending && p.frames > 0 && !p.CompleteStart()) {
    p.running = false;
    return false;
  }
  if (p.ClockHeld()) {
    // The virtual clock waits for an answer on its way; the work that brings it in goes on meanwhile.
    WorkQueue::RunMainLoopSlice(kHeldSlice);
    MainThread::Drain();
    return true;
  }
  p.engine->Frame(p.WallFrameSeconds());
  Trace::SetGameTime(p.engine->unscaledFrameTime());
  ++p.frames;
  if (p.ShouldEnd()) {
    p.running = false;
    p.ReportBot();
  }
  return p.running;
}

void GameSession::NotifyPause(bool paused) {
  Parts& p = *parts_;
  if (!p.running) return;
  p.engine->NotifyPause(paused);
  if (!paused) return;
  // The behaviours hear it now and save what they owe: a paused app may be closed without another frame.
  p.engine->Frame(p.WallFrameSeconds());
  Trace::SetGameTime(p.engine->unscaledFrameTime());
}

void GameSession::RequestLeave() {
  Parts& p = *parts_;
  p.leaveRequested = true;
  if (p.engine) p.engine->RequestQuit();
}

void GameSession::Idle() {
  Parts& p = *parts_;
  if (!p.running) return;
  if (p.WallClock()) {
    p.display->WaitForNextFrame();
    return;
  }
  if (p.clockHold) p.clockHold->WaitUntilFree(kHeldSlice);
}

int GameSession::Finish() {
  Parts& p = *parts_;
  if (p.finished) return p.exitCode;
  p.finished = true;
  p.running = false;
  // A run left before its services were taken in: the preparation under way ends before anything goes.
  if (p.preparing) {
    p.preparing->WaitIdle();
    p.preparing->Shutdown();
    p.preparing.reset();
  }
  if (p.engine) {
    Engine& engine = *p.engine;
    if (p.firstSceneLoaded) {
      p.ReportBot();
      // The bot prints its own summary; a headless run without it says what it played.
      if (p.engineOptions.headless && !p.bot)
        Log::Info(RunSummary(p.frames, engine.unscaledFrameTime(), p.scenesPlayed));
      if (p.leaveRequested || (engine.quitRequested() && !p.bot)) {
        // Closing the window is leaving the app: behaviours hear the pause (and schedule what they owe).
        // The bot's own end is not; a close asked of a bot's run is.
        engine.NotifyPause(true);
        engine.Frame();
      }
    }
    if (p.prepared.services) p.prepared.services->Detach(engine);
    p.modules.clear();
    Context::Current().Get<ui::UiSystem>().SetWorldRaycaster(nullptr);
    Context::Current().Get<ui::UiSystem>().SetMainCamera(nullptr);
    Context::Current().Remove<SceneFiles>();
    p.pauses.reset();
    p.bot.reset();
    p.ui.reset();
    p.tweens.reset();
    p.physics.reset();
    p.engine.reset();
    p.files.reset();
  }
  p.clockHold.reset();
  // The player has left: the window goes now, whatever the services still wait for.
  if (p.display) p.display->Hide();
  if (p.prepared.store) {
    p.prepared.services.reset();
    Context::Current().Remove<prefs::PrefsStore>();
  }
  if (p.traceOpened) Trace::Close();
  p.display.reset();
  p.prepared.store.reset();
  p.lock.reset();
  return p.exitCode;
}

}  // namespace wc::app
