/*
 * Gathers what the separate modules offer into one component registry and one settings table, then
 * passes settled values back to them. DefineAllSettings comes first, since it declares keys with
 * their defaults, including the two that ApplyAllSettings reads itself. ApplyAllSettings belongs
 * after the last change to a value, because it copies values out and a later change would not
 * reach the modules by itself. RegisterAllComponents touches no settings.
 */
#include "app/Boot.h"

#include "engine/anim/AnimComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/WorkQueue.h"
#include "engine/fx/FxComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/audio/AudioComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/UiComponents.h"
#include "engine/video/VideoComponents.h"
#include "game/ads/AdsComponents.h"
#include "game/flow/FlowComponents.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/result/ResultComponents.h"
#include "game/services/ServiceComponents.h"
#include "game/settings/SettingsComponents.h"
#include "game/notifications/NotificationComponents.h"
#include "sdk/ads/AdService.h"
#include "sdk/haptics/HapticsService.h"
#include "sdk/links/LinkOpener.h"
#include "sdk/notifications/NotificationSettings.h"

namespace wc::app {

void RegisterAllComponents(ComponentRegistry& registry) {
  ui::RegisterUiComponents(registry);
  RegisterPhysicsComponents(registry);
  RegisterAudioComponents(registry);
  RegisterVideoComponents(registry);
  RegisterServiceComponents(registry);
  RegisterNotificationComponents(registry);
  RegisterFlowComponents(registry);
  RegisterGameplayComponents(registry);
  RegisterSettingsComponents(registry);
  RegisterAdsComponents(registry);
  RegisterResultComponents(registry);
  RegisterRenderComponents(registry);
  RegisterAnimComponents(registry);
  RegisterFxComponents(registry);
}

// A page may start threads only when it is built with them and served cross-origin isolated; without them its
// queued work runs on the main loop.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkerThreadsByDefault = false;
#else
// Only the default of engine.worker_threads; the setting's final value decides the mode.
constexpr bool kWorkerThreadsByDefault = true;
#endif

void ApplyAllSettings(const Settings& settings) {
  const std::string level = settings.GetString("log.level");
  if (auto parsed = ParseLogLevel(level)) {
    Log::SetConsoleLevel(*parsed);
  } else {
    // The fallback level is set before the warning, so an earlier, stricter level cannot hide it.
    // With log.level "loud" the console goes to info and the warning quotes "loud".
    Log::SetConsoleLevel(LogLevel::Info);
    Log::Warning("log.level \"" + level + "\" is not one of debug, info, warning, error; the console shows info");
  }
  ui::ApplyUiSettings(settings);
  // Must run before a GameSession starts: its Start asks for the default mode to choose between
  // preparing the services on a worker and preparing them itself.
  WorkQueue::SetDefaultMode(settings.GetBool("engine.worker_threads") ? WorkMode::Threaded : WorkMode::MainLoop);
}

void DefineAllSettings(Settings& settings) {
  settings.Define("log.level", std::string("info"),
                  "lowest level of the lines the console shows: debug, info, warning or error (the trace file "
                  "holds every line)");
  // The default 0.02 gives 50 physics steps per game second; the range allows from 200 steps
  // (0.005) down to 20 (0.05).
  settings.Define("engine.fixed_delta_time", 0.02, "seconds per fixed physics step", Settings::Range{0.005, 0.05});
  // The upper end is the largest 32-bit unsigned number, because GameSession narrows the seed to
  // that size: 4294967296 would wrap to 0.
  settings.Define("engine.random_seed", std::int64_t{0}, "seed of the game's random source; 0 takes one from the clock",
                  Settings::Range{0, 4294967295.0});
  settings.Define("engine.max_fps", std::int64_t{0},
                  "frames per second at most in a window whose swap does not wait for the display; 0 takes the "
                  "display's rate (60 when it tells none)",
                  Settings::Range{0, 1000});
  // A scene named with --scene goes before this one.
  settings.Define("engine.first_scene", std::string("LoadingScene"), "scene a run starts in");
  settings.Define("engine.worker_threads", kWorkerThreadsByDefault,
                  "false runs queued work (file reads, service work) on the main loop, a share of every frame, with "
                  "no worker threads, as the browser build does; network transfers and the desktop's notification "
                  "service keep threads of their own");
  ui::DefineUiSettings(settings);
  DefineServiceSettings(settings);
  sdk::DefineAdsSettings(settings);
  DefineNotificationSettings(settings);
  DefineLinkSettings(settings);
  DefineHapticsSettings(settings);
}

}  // namespace wc::app
