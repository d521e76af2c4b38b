#include "sdk/notifications/NotificationService.h"

#include "engine/core/Log.h"

namespace wc::notifications {
void AbsentNotificationService::RegisterChannel(const NotificationChannel&) { SayOnce(); }

int AbsentNotificationService::SendNotification(const Notification&, const std::string&) {
  SayOnce();
  return -1;
}

void AbsentNotificationService::SayOnce() {
  // Registering and sending share this flag, so whichever comes first gives the warning.
  if (said_) return;
  said_ = true;
  Log::Warning("No notification service is set up; notifications are not scheduled.");
}

std::string UnknownChannelMessage(const std::string& channelId) {
  return "The notification channel \"" + channelId + "\" is not registered; the notification is not scheduled.";
}

}  // namespace wc::notifications
