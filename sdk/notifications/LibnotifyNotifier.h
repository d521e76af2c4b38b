#pragma once
// The desktop notification service through libnotify. Create, use and destroy it on one thread (the
// NotifierWorker's): it runs that thread's own GLib context so the "Open" action reaches it there.
#include <memory>
#include <string>

#include "sdk/notifications/DesktopNotifier.h"

namespace wc::notifications {

std::unique_ptr<DesktopNotifier> CreateLibnotifyNotifier(const std::string& appName);

}  // namespace wc::notifications
