/*
 * Makes the result scene's behaviours creatable by name and binds the click names to their handler
 * methods. The current Context must already hold UiCalls when this runs.
 */
#include "game/result/ResultComponents.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/UiCalls.h"
#include "game/result/CustomerResult.h"
#include "game/result/FishResult.h"
#include "game/result/ResultHeadline.h"
#include "game/result/ResultManager.h"
#include "game/result/ResultPresent.h"
#include "game/result/ResultStateApplyer.h"

namespace wc {

void RegisterResultComponents(ComponentRegistry& registry) {
  registry.Register<ResultManager>("ResultManager");
  registry.Register<ResultStateApplyer>("ResultStateApplyer");
  registry.Register<CustomerResult>("CustomerResult");
  registry.Register<FishResult>("FishResult");
  registry.Register<ResultHeadline>("ResultHeadline");
  registry.Register<ResultPresent>("ResultPresent");
  Context::Current().Get<ui::UiCalls>().Register("GoNextLevel", &ResultManager::GoNextLevel);
  Context::Current().Get<ui::UiCalls>().Register("OpenPresent", &ResultPresent::OpenPresent);
  Context::Current().Get<ui::UiCalls>().Register("WatchForDouble", &ResultPresent::WatchForDouble);
  // The next button uses this target as well as GoNextLevel, and this one comes first, so an open
  // offer is paid before the level is finished.
  Context::Current().Get<ui::UiCalls>().Register("OpenIfOffered", &ResultPresent::OpenIfOffered);
}

}  // namespace wc
