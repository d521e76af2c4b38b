#pragma once
namespace wc {
class ComponentRegistry;

// NotificationManager, for scene files.
void RegisterNotificationComponents(ComponentRegistry& registry);
}  // namespace wc
