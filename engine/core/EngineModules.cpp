// The engine's modules in frame order: phase by phase (ModulePhase), in the order they were added within one.
#include <algorithm>

#include "engine/core/Check.h"
#include "engine/core/Engine.h"

namespace wc {
namespace {
// After every phase: modules added the older way keep their call order behind the phased ones.
constexpr int kUnphased = static_cast<int>(ModulePhase::Services) + 1;
}  // namespace

void Engine::InsertModule(EngineModule& module, int phase) {
  WC_CHECK_MAIN_THREAD("Engine::AddModule");
  WC_CHECK(std::find(modules_.begin(), modules_.end(), &module) == modules_.end(), "a module is added once");
  ModuleEntry entry{&module, phase};
  // After the last of its phase: within a phase, modules run in the order they were added.
  auto at = std::upper_bound(moduleEntries_.begin(), moduleEntries_.end(), entry,
                             [](const ModuleEntry& a, const ModuleEntry& b) { return a.phase < b.phase; });
  moduleEntries_.insert(at, entry);
  modules_.clear();
  for (const ModuleEntry& e : moduleEntries_) modules_.push_back(e.module);
}

Registration Engine::AddModule(ModulePhase phase, EngineModule& module) {
  InsertModule(module, static_cast<int>(phase));
  return Registration([engine = std::weak_ptr<Engine*>(self_), &module] {
    if (auto alive = engine.lock()) (*alive)->RemoveModule(&module);
  });
}

void Engine::AddModule(EngineModule* module) { InsertModule(*module, kUnphased); }

void Engine::RemoveModule(EngineModule* module) {
  WC_CHECK_MAIN_THREAD("Engine::RemoveModule");
  std::erase_if(moduleEntries_, [module](const ModuleEntry& e) { return e.module == module; });
  std::erase(modules_, module);
}

}  // namespace wc
