// wendlecove: the game, its headless runner and its save-data tools.
#include <iostream>

#include "app/Boot.h"
#include "app/CoreDumps.h"
#include "app/GameRun.h"
#include "app/LaunchArguments.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene_io/ComponentRegistry.h"

int main(int argc, char** argv) {
  using namespace wc;
  app::KeepSecretsOutOfCoreDumps();
  // Everything the game runs on is found through this context, which lives as long as the process does. A
  // page's frames run after main has returned, so there it outlives main.
#ifdef __EMSCRIPTEN__
  static Context context;
  static Context::Scope contextScope(context);
#else
  Context context;
  Context::Scope contextScope(context);
#endif
  app::LaunchArguments arguments;
  if (auto exitCode = app::ReadLaunchArguments(argc, argv, arguments)) return *exitCode;
  const app::RunOptions& options = arguments.options;

  Settings& settings = Context::Current().Get<Settings>();
  app::DefineAllSettings(settings);
  try {
    const std::filesystem::path config = app::ResolveConfigFile(options.configFile);
    if (!config.empty()) settings.ApplyTomlFile(config.string());
    settings.ApplyEnvironment();
    if (arguments.seed) settings.SetFromText("engine.random_seed", *arguments.seed, "--seed");
    for (const std::string& s : arguments.sets) {
#ifdef __EMSCRIPTEN__
      // A page's address carries whatever a link to it carried: a setting that is wrong there is reported and
      // left out, and the game starts anyway.
      try {
#endif
        auto eq = s.find('=');
        if (eq == std::string::npos || eq == 0) throw SettingsError("--set " + s + ": expected KEY=VALUE");
        settings.SetFromText(s.substr(0, eq), s.substr(eq + 1), "--set");
#ifdef __EMSCRIPTEN__
      } catch (const SettingsError& e) {
        std::cerr << "wendlecove: " << e.what() << " (left out)\n";
      }
#endif
    }
  } catch (const SettingsError& e) {
    std::cerr << "wendlecove: " << e.what() << "\n";
    return 2;
  }
  if (arguments.listSettings) {
    for (const auto& [key, entry] : settings.entries()) {
      std::string value = std::visit(
          [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, std::string>) return "\"" + v + "\"";
            else return std::to_string(v);
          },
          entry.value);
      const std::string range = Settings::RangeText(entry);
      std::cout << key << " = " << value << "  # " << entry.description
                << (range.empty() ? std::string() : " (" + range + ")") << "\n";
    }
    return 0;
  }
  app::ApplyAllSettings(settings);
  app::RegisterAllComponents(Context::Current().Get<ComponentRegistry>());
  return app::RunGame(options);
}
