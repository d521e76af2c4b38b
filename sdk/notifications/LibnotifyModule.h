#pragma once
// What the libnotify module (sdk/notifications/libnotify) exports. It is loaded by CreateLibnotifyNotifier
// when the first notification is shown, so the game does not link libnotify and GLib at start-up.
#include "sdk/notifications/DesktopNotifier.h"

namespace wc::notifications {

// A new notifier, owned by the caller; never null.
using CreateLibnotifyNotifierFn = DesktopNotifier* (*)(const char* appName);
inline constexpr const char* kLibnotifyModule = "wc_notify_libnotify";
inline constexpr const char* kCreateLibnotifyNotifierSymbol = "wc_create_libnotify_notifier";

}  // namespace wc::notifications
