#include "app/Boot.h"

#include "engine/core/Settings.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc::app {

void RegisterAllComponents(ComponentRegistry& /*registry*/) {}

void DefineAllSettings(Settings& settings) {
  settings.Define("engine.fixed_delta_time", 0.02, "seconds per fixed physics step");
  settings.Define("engine.random_seed", std::int64_t{0}, "seed of the game's random source; 0 takes one from the clock");
  settings.Define("engine.first_scene", std::string("Sample"), "scene a run starts in");
}

}  // namespace wc::app
