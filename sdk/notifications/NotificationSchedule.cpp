/*
 * Keeps the registered channels, the waiting notifications and the displayed ones in memory. Add()
 * accepts a notification for a registered channel and gives it an identifier, TakeDue() moves it
 * from the waiting list to the displayed one when its time has come, and RemoveDisplayed() or
 * ClearDisplayed() drops it. Restore() replaces the whole state at once. Nothing here locks, so
 * callers must not use one schedule from several threads at a time.
 */
#include "sdk/notifications/NotificationSchedule.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace wc::notifications {

bool NotificationSchedule::RegisterChannel(const NotificationChannel& channel) {
  auto [it, added] = channels_.try_emplace(channel.id, channel);
  if (!added && it->second == channel) return false;
  // Reached for a new channel as well as a changed one; only an identical registration returns
  // early.
  it->second = channel;
  return true;
}

const NotificationChannel* NotificationSchedule::FindChannel(const std::string& id) const {
  auto it = channels_.find(id);
  return it == channels_.end() ? nullptr : &it->second;
}

// Starts at nextId_ and moves on until neither list holds the number: with nextId_ at 5 and 5
// still displayed, it returns 6 and leaves 7 for the next call. This also covers a restored
// counter that lies below restored identifiers.
int NotificationSchedule::TakeId() {
  auto inUse = [this](int id) {
    auto same = [id](const auto& e) { return e.id == id; };
    auto sameShown = [id](const DisplayedNotification& d) { return d.entry.id == id; };
    return std::any_of(scheduled_.begin(), scheduled_.end(), same) ||
           std::any_of(displayed_.begin(), displayed_.end(), sameShown);
  };
  // Identifiers wrap after two thousand million sends; skip any still in use.
  for (;;) {
    int id = nextId_;
    // Wrapping to 1 keeps identifiers positive, so none can be mistaken for the -1 of a refused
    // send.
    nextId_ = nextId_ == std::numeric_limits<int>::max() ? 1 : nextId_ + 1;
    if (!inUse(id)) return id;
  }
}

int NotificationSchedule::Add(const Notification& notification, const std::string& channelId) {
  // Checked before TakeId(), so a refused notification uses up no identifier.
  if (!FindChannel(channelId)) {
    Log::Warning(UnknownChannelMessage(channelId));
    return -1;
  }
  NotificationEntry entry{TakeId(), channelId, notification};
  // Refers to the entry's own copy; the caller's notification keeps its original time.
  WallTime& fire = entry.notification.fireTime;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fire.time_since_epoch()).count();
  // For example, 5 seconds before 1970 is -5000 ms and becomes 0.
  const auto kept = std::clamp<std::int64_t>(ms, 0, kLatestFireTimeMs);
  if (kept != ms) {
    Log::Warning("Notifications: the fire time of \"" + notification.title + "\" (" + std::to_string(ms) +
                 " ms after 1970) is outside what the schedule keeps; it is set to " + std::to_string(kept));
    fire = WallTime(std::chrono::duration_cast<WallClock::duration>(std::chrono::milliseconds(kept)));
  }
  scheduled_.push_back(std::move(entry));
  // Read from the list because entry has been moved from.
  return scheduled_.back().id;
}

std::vector<NotificationEntry> NotificationSchedule::TakeDue(WallTime now) {
  std::vector<NotificationEntry> due;
  // Both halves keep their order, so the waiting notifications stay in the order they were added.
  auto firstLater = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                          [now](const NotificationEntry& e) { return e.notification.fireTime <= now; });
  due.assign(std::make_move_iterator(scheduled_.begin()), std::make_move_iterator(firstLater));
  scheduled_.erase(scheduled_.begin(), firstLater);
  // Stable, so notifications with the same fire time come out in the order they were added.
  std::stable_sort(due.begin(), due.end(), [](const NotificationEntry& a, const NotificationEntry& b) {
    return a.notification.fireTime < b.notification.fireTime;
  });
  // Copied, because the caller gets the entries too. The desktop identifier stays empty until
  // someone fills it in through FindDisplayed().
  for (const NotificationEntry& e : due) displayed_.push_back({e, std::nullopt});
  return due;
}

std::vector<DisplayedNotification> NotificationSchedule::ClearDisplayed() { return std::exchange(displayed_, {}); }

std::size_t NotificationSchedule::ClearScheduled() {
  std::size_t n = scheduled_.size();
  scheduled_.clear();
  return n;
}

// The pointer leads into the vector, so it must not be kept across a call that adds to, removes
// from or replaces the displayed list.
DisplayedNotification* NotificationSchedule::FindDisplayed(int id) {
  for (auto& d : displayed_) {
    if (d.entry.id == id) return &d;
  }
  return nullptr;
}

bool NotificationSchedule::RemoveDisplayed(int id) {
  return std::erase_if(displayed_, [id](const DisplayedNotification& d) { return d.entry.id == id; }) > 0;
}

void NotificationSchedule::Restore(std::map<std::string, NotificationChannel> channels,
                                   std::vector<NotificationEntry> scheduled,
                                   std::vector<DisplayedNotification> displayed, int nextId) {
  channels_ = std::move(channels);
  scheduled_ = std::move(scheduled);
  displayed_ = std::move(displayed);
  nextId_ = nextId > 0 ? nextId : 1;
}

}  // namespace wc::notifications
