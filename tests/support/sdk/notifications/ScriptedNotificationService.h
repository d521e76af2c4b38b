#pragma once
// A notification service for tests: a virtual wall clock that only moves when told, the same schedule rules
// as the desktop service, and hooks for what the player does with a notification.
#include "sdk/notifications/NotificationSchedule.h"

namespace wc::notifications {

class ScriptedNotificationService final : public NotificationService {
 public:
  // 2026-01-05 09:00 UTC, a Monday morning: any fixed start will do.
  static constexpr std::int64_t kDefaultStartUnixSeconds = 1'767'603'600;

  explicit ScriptedNotificationService(
      WallTime start = WallTime(std::chrono::seconds(kDefaultStartUnixSeconds)));

  void RegisterChannel(const NotificationChannel& channel) override { schedule_.RegisterChannel(channel); }
  int SendNotification(const Notification& notification, const std::string& channelId) override;
  void CancelAllDisplayedNotifications() override;
  void CancelAllScheduledNotifications() override;
  std::optional<NotificationEntry> GetLastNotificationIntent() override { return launchIntent_; }
  WallTime Now() const override { return now_; }

  // Moves the clock on; notifications that fall due on the way go on display, earliest first.
  void Advance(std::chrono::nanoseconds by);
  // The player opens a displayed notification: it becomes the launch data. False when it is not on display.
  bool Open(int id);
  // The game is started from `entry`, as if the player had tapped it while the game was closed.
  void SetLaunchIntent(std::optional<NotificationEntry> entry) { launchIntent_ = std::move(entry); }
  bool Dismiss(int id) { return schedule_.RemoveDisplayed(id); }

  const NotificationSchedule& schedule() const { return schedule_; }
  const std::vector<NotificationEntry>& scheduled() const { return schedule_.scheduled(); }
  const std::vector<DisplayedNotification>& displayed() const { return schedule_.displayed(); }
  const NotificationChannel* channel(const std::string& id) const { return schedule_.FindChannel(id); }
  // Every notification ever sent, in order, with its identifier (-1 when refused).
  const std::vector<NotificationEntry>& sent() const { return sent_; }

 private:
  WallTime now_;
  NotificationSchedule schedule_;
  std::optional<NotificationEntry> launchIntent_;
  std::vector<NotificationEntry> sent_;
};

}  // namespace wc::notifications
