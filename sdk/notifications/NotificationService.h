#pragma once
// Local notifications: channels, notifications scheduled for a wall-clock time, and the notification that
// opened the game. The game reaches the service in use through
// Context::Current().Get<notifications::NotificationService>(); the app installs the desktop one, tests a scripted
// one, and until one is installed a stand-in schedules nothing and says so once.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Context.h"

namespace wc::notifications {

using WallClock = std::chrono::system_clock;
using WallTime = WallClock::time_point;

enum class Importance { None, Low, Default, High };
enum class LockScreenVisibility { Public, Private, Secret };

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  Importance importance = Importance::Default;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::vector<std::int64_t> vibrationPattern;  // milliseconds, off/on alternating; empty for none
  LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Public;
  bool operator==(const NotificationChannel&) const = default;
};

struct Notification {
  std::string title;
  std::string text;
  std::string smallIcon;  // resource name, e.g. "icon_s"
  std::string largeIcon;
  WallTime fireTime{};
  int number = 0;  // badge count
  std::string intentData;
  bool shouldAutoCancel = false;  // removed from display when the player opens it
};

// A notification the service knows, with the identifier it gave it and its channel.
struct NotificationEntry {
  int id = 0;
  std::string channel;
  Notification notification;
};

class AbsentNotificationService;

class NotificationService {
 public:
  using CreatedOnFirstUse = AbsentNotificationService;  // the stand-in while no service is installed
  virtual ~NotificationService() = default;

  // Registers or updates a channel; notifications are only sent on registered channels.
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Schedules `notification` for its fire time on `channelId`; returns its identifier, or -1 when refused.
  virtual int SendNotification(const Notification& notification, const std::string& channelId) = 0;
  virtual void CancelAllDisplayedNotifications() = 0;
  virtual void CancelAllScheduledNotifications() = 0;
  // The notification the player opened the game from in this run; nothing when the game was not opened so.
  virtual std::optional<NotificationEntry> GetLastNotificationIntent() = 0;
  // The clock fire times are measured against.
  virtual WallTime Now() const = 0;
};

// Schedules nothing and warns once that no service is set up.
class AbsentNotificationService final : public NotificationService {
 public:
  void RegisterChannel(const NotificationChannel&) override;
  int SendNotification(const Notification&, const std::string&) override;
  void CancelAllDisplayedNotifications() override {}
  void CancelAllScheduledNotifications() override {}
  std::optional<NotificationEntry> GetLastNotificationIntent() override { return std::nullopt; }
  WallTime Now() const override { return WallClock::now(); }

 private:
  void SayOnce();
  bool said_ = false;
};

// "<id>": refusing a notification for an unknown channel, worded the same by every service.
std::string UnknownChannelMessage(const std::string& channelId);

}  // namespace wc::notifications
