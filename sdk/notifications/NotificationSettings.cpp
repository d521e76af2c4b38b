/*
 * Defines the notification settings and builds the desktop service from them.
 * DefineNotificationSettings() declares the keys with their defaults, and
 * CreateDesktopNotificationService() reads the same keys once, so a later change does not alter
 * the options of a service already made.
 */
#include "sdk/notifications/NotificationSettings.h"

#include "engine/core/Assets.h"
#include "engine/core/Settings.h"
#ifdef __EMSCRIPTEN__
#include "sdk/notifications/web/BrowserNotifier.h"
#endif

namespace wc {

void DefineNotificationSettings(Settings& settings) {
  settings.Define("notifications.desktop", true,
                  "Show due notifications through the desktop's notification service (false keeps the schedule "
                  "without showing anything)");
  settings.Define("notifications.icon_dir", std::string(),
                  "Folder of the notification icons (<name>.png); empty for the assets' icons folder");
}

namespace notifications {

std::unique_ptr<DesktopNotificationService> CreateDesktopNotificationService(const Settings& settings,
                                                                             const std::filesystem::path& dataDir) {
  DesktopNotificationOptions options;
  options.dataDir = dataDir;
  std::string icons = settings.GetString("notifications.icon_dir");
  // Empty is the default and selects the assets' icons folder; other text is taken as a path
  // unchanged.
  options.iconDir = icons.empty() ? Assets::Path("icons") : std::filesystem::path(icons);
  options.showOnDesktop = settings.GetBool("notifications.desktop");
#ifdef __EMSCRIPTEN__
  // Set only in the web build; elsewhere the notifier and its mode keep the defaults of
  // DesktopNotificationOptions.
  options.notifier = [] { return CreateBrowserNotifier(); };
  // The browser's Notifications API answers at once, and only from the page's own thread.
  options.notifierMode = WorkMode::MainLoop;
#endif
  return std::make_unique<DesktopNotificationService>(std::move(options));
}

}  // namespace notifications
}  // namespace wc
