#pragma once
// Brings the player back: going to the background schedules eight local notifications, from a little under
// half a day to a little under a week later; coming back removes them, with any already on display.
// A long-lived service on the Services template; it survives scene loads.
#include <chrono>
#include <optional>
#include <string>

#include "game/foundation/SingletonBehaviour.h"
#include "game/notifications/NotificationContent.h"

namespace wc {

template <class T>
class FieldTable;

class NotificationManager : public SingletonBehaviour<NotificationManager> {
 public:
  static void Fields(FieldTable<NotificationManager>& t);

  // Delays read as seconds (afterHour seconds) instead of hours and minutes.
  bool forDebug = false;

  void Start() override;
  void OnApplicationPause(bool pause) override;

  void DoNotification(int afterHour, int afterMinute, std::string title, std::string body);
  // Removes every notification of the game on display, then every one still scheduled.
  static void CancelAllNotification();
  // Whether this run was opened by tapping one of this manager's notifications.
  bool SendEventOnOpenFromNotificationIfNeed();

  const std::string& channelId() const { return _channelId; }

  // "8 notifications scheduled, the first in 11 h 54 min": what one departure left scheduled.
  static std::string ScheduleSummary(int count, std::optional<std::chrono::seconds> first);

 private:
  std::string _channelId = "regularly";
  NotificationContent _push12 = DefaultContent();
  NotificationContent _push24 = DefaultContent();
  NotificationContent _push48 = DefaultContent();
  NotificationContent _push72 = DefaultContent();
  NotificationContent _push96 = DefaultContent();
  NotificationContent _push120 = DefaultContent();
  NotificationContent _push144 = DefaultContent();
  NotificationContent _push168 = DefaultContent();

  static NotificationContent DefaultContent();

  // What the current departure has scheduled so far, for its summary line.
  int _scheduledCount = 0;
  std::optional<std::chrono::seconds> _firstDelay;
};

}  // namespace wc
