#include "sdk/notifications/NotificationService.h"

#include "engine/core/Log.h"

namespace wc::notifications {
namespace {

class AbsentNotificationService final : public NotificationService {
 public:
  void RegisterChannel(const NotificationChannel&) override { SayOnce(); }
  int SendNotification(const Notification&, const std::string&) override {
    SayOnce();
    return -1;
  }
  void CancelAllDisplayedNotifications() override {}
  void CancelAllScheduledNotifications() override {}
  std::optional<NotificationEntry> GetLastNotificationIntent() override { return std::nullopt; }
  WallTime Now() const override { return WallClock::now(); }

 private:
  void SayOnce() {
    if (said_) return;
    said_ = true;
    Log::Warning("No notification service is set up; notifications are not scheduled.");
  }
  bool said_ = false;
};

AbsentNotificationService gAbsent;
NotificationService* gCurrent = nullptr;

}  // namespace

std::string UnknownChannelMessage(const std::string& channelId) {
  return "The notification channel \"" + channelId + "\" is not registered; the notification is not scheduled.";
}

}  // namespace wc::notifications
