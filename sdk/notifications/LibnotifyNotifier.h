#pragma once
// The desktop notification service through libnotify. Create, use and destroy it on one thread (the
// NotifierWorker's): it runs that thread's own GLib context so the "Open" action reaches it there.
// libnotify is loaded from its module by the first call; when it cannot be, the notifier returned refuses
// every notification with the reason, like a desktop without a notification service.
#include <memory>
#include <string>

#include "sdk/notifications/DesktopNotifier.h"

namespace wc::notifications {

std::unique_ptr<DesktopNotifier> CreateLibnotifyNotifier(const std::string& appName);

}  // namespace wc::notifications
