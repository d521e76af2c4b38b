#include "game/notifications/NotificationComponents.h"

#include "engine/scene_io/ComponentRegistry.h"
#include "game/notifications/NotificationManager.h"

namespace wc {

void RegisterNotificationComponents(ComponentRegistry& registry) {
  registry.Register<NotificationManager>("NotificationManager");
}

}  // namespace wc
