#pragma once
// What a notification service knows: its channels, the notifications waiting for their time and those that
// fired and are on display. Shared by the desktop service and the scripted one so both keep the same rules.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sdk/notifications/NotificationService.h"

namespace wc::notifications {

struct DisplayedNotification {
  NotificationEntry entry;
  // The desktop notification service's own identifier once shown, kept so a later run can still close it.
  std::optional<std::uint32_t> desktopId;
};

class NotificationSchedule {
 public:
  // Fire times are kept between the epoch and this (system_clock counts nanoseconds in 64 bits), so that
  // every stored time reads back, whatever the clock said when it was scheduled.
  static constexpr std::int64_t kLatestFireTimeMs = 9'000'000'000'000;

  // True when the channel is new or differs from the one kept under its id.
  bool RegisterChannel(const NotificationChannel& channel);
  const NotificationChannel* FindChannel(const std::string& id) const;

  // Adds a scheduled notification; -1 (and a warning) when the channel is unknown. A fire time outside the
  // storable range (a clock set before 1970) is brought to its nearest end, with a warning.
  int Add(const Notification& notification, const std::string& channelId);
  // Moves every notification whose fire time has come to the displayed list and returns them, earliest first.
  std::vector<NotificationEntry> TakeDue(WallTime now);
  std::vector<DisplayedNotification> ClearDisplayed();
  std::size_t ClearScheduled();

  DisplayedNotification* FindDisplayed(int id);
  bool RemoveDisplayed(int id);

  const std::map<std::string, NotificationChannel>& channels() const { return channels_; }
  const std::vector<NotificationEntry>& scheduled() const { return scheduled_; }
  const std::vector<DisplayedNotification>& displayed() const { return displayed_; }
  int nextId() const { return nextId_; }

  // Restores a saved state as it was (the store has checked it).
  void Restore(std::map<std::string, NotificationChannel> channels, std::vector<NotificationEntry> scheduled,
               std::vector<DisplayedNotification> displayed, int nextId);

 private:
  int TakeId();

  std::map<std::string, NotificationChannel> channels_;
  std::vector<NotificationEntry> scheduled_;
  std::vector<DisplayedNotification> displayed_;
  int nextId_ = 1;
};

}  // namespace wc::notifications
