#pragma once
// Setting keys of the notification service and how the app makes the service from them.
#include <filesystem>
#include <memory>

#include "sdk/notifications/DesktopNotificationService.h"

namespace wc {
class Settings;
}

namespace wc {

// "notifications.desktop" (bool) and "notifications.icon_dir" (text).
void DefineNotificationSettings(Settings& settings);

namespace notifications {
// The desktop service over `dataDir`; icons from the setting or <assets>/icons.
std::unique_ptr<DesktopNotificationService> CreateDesktopNotificationService(const Settings& settings,
                                                                             const std::filesystem::path& dataDir);
}  // namespace notifications

}  // namespace wc
