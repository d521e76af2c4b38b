#pragma once
// Notifications through the browser's Notifications API, shown only when the player has granted the page the
// permission; the game never asks for it. Without it every notification is refused with the reason, and the
// service keeps its schedule (and cancels as usual) without showing anything, as on a desktop without a
// notification service. Icons are the data package's PNGs, handed over as images of their own.
#include <memory>

#include "sdk/notifications/DesktopNotifier.h"

namespace wc::notifications {

std::unique_ptr<DesktopNotifier> CreateBrowserNotifier();

}  // namespace wc::notifications
