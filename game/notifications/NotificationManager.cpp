#include "game/notifications/NotificationManager.h"

#include <chrono>
#include <optional>
#include <string>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene_io/FieldTable.h"
#include "sdk/notifications/NotificationService.h"

namespace wc {


void NotificationManager::Fields(FieldTable<NotificationManager>& t) { t.Field("forDebug", &NotificationManager::forDebug); }

NotificationContent NotificationManager::DefaultContent() {
  return {"【🐟It's time to fishing🐟】", "Let's get very big fihies😎"};
}

void NotificationManager::Start() {
  notifications::NotificationChannel channel;
  channel.id = _channelId;
  channel.name = "regularly push";
  channel.description = "Notification is pushed regularly";
  channel.importance = notifications::Importance::High;
  channel.canBypassDnd = false;
  channel.canShowBadge = false;
  channel.enableLights = false;
  channel.enableVibration = false;
  channel.vibrationPattern = {};
  channel.lockScreenVisibility = notifications::LockScreenVisibility::Private;
  Context::Current().Get<notifications::NotificationService>().RegisterChannel(channel);
  DontDestroyOnLoad(gameObject());
}

void NotificationManager::OnApplicationPause(bool pause) {
  Log::Debug("pause");
  CancelAllNotification();
  if (!pause) return;
  _scheduledCount = 0;
  _firstDelay.reset();
  // Each six minutes short of the 12, 24, 48 ... 168 hours the records are named after.
  DoNotification(11, 54, _push12.Title, _push12.Body);
  DoNotification(23, 54, _push24.Title, _push24.Body);
  DoNotification(47, 54, _push48.Title, _push48.Body);
  DoNotification(71, 54, _push72.Title, _push72.Body);
  DoNotification(95, 54, _push96.Title, _push96.Body);
  DoNotification(119, 54, _push120.Title, _push120.Body);
  DoNotification(143, 54, _push144.Title, _push144.Body);
  DoNotification(167, 54, _push168.Title, _push168.Body);
  // The lines above trace each call; this one tells a reader of the log what the player will get.
  Log::Info(ScheduleSummary(_scheduledCount, _firstDelay));
}

std::string NotificationManager::ScheduleSummary(int count, std::optional<std::chrono::seconds> first) {
  std::string line = std::to_string(count) + (count == 1 ? " notification scheduled" : " notifications scheduled");
  if (!first) return line;
  const long long total = first->count();
  const long long hours = total / 3600;
  const long long minutes = total % 3600 / 60;
  const long long seconds = total % 60;
  std::string when;
  if (hours > 0) when += std::to_string(hours) + " h";
  if (minutes > 0) when += (when.empty() ? "" : " ") + std::to_string(minutes) + " min";
  if (seconds > 0 || when.empty()) when += (when.empty() ? "" : " ") + std::to_string(seconds) + " s";
  return line + ", the first in " + when;
}

void NotificationManager::DoNotification(int afterHour, int afterMinute, std::string title, std::string body) {
  Log::Debug("DoNotification");
  Log::Debug("DoNotification on Android");
  auto& service = Context::Current().Get<notifications::NotificationService>();
  std::chrono::seconds delay = forDebug ? std::chrono::seconds(afterHour)
                                        : std::chrono::hours(afterHour) + std::chrono::minutes(afterMinute);
  notifications::Notification n;
  n.title = std::move(title);
  n.text = std::move(body);
  n.smallIcon = "icon_s";
  n.largeIcon = "icon_l";
  n.fireTime = service.Now() + delay;
  n.number = 1;
  if (service.SendNotification(n, _channelId) >= 0) {
    ++_scheduledCount;
    if (!_firstDelay || delay < *_firstDelay) _firstDelay = delay;
  }
  Log::Debug("DoNotification End");
}

void NotificationManager::CancelAllNotification() {
  auto& service = Context::Current().Get<notifications::NotificationService>();
  service.CancelAllDisplayedNotifications();
  service.CancelAllScheduledNotifications();
}

bool NotificationManager::SendEventOnOpenFromNotificationIfNeed() {
  auto intent = Context::Current().Get<notifications::NotificationService>().GetLastNotificationIntent();
  if (intent && intent->channel == _channelId) {
    Log::Debug("Open From Notification");
    return true;
  }
  Log::Debug("Not Open From Notification");
  return false;
}

}  // namespace wc
