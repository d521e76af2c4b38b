/*
 * Sending and advancing both pass the virtual time to the schedule's TakeDue, the step that puts
 * due notifications on display. The sent list is a separate history that cancelling does not
 * shorten.
 */
#include "tests/support/sdk/notifications/ScriptedNotificationService.h"

namespace wc::notifications {

ScriptedNotificationService::ScriptedNotificationService(WallTime start) : now_(start) {}

int ScriptedNotificationService::SendNotification(const Notification& notification, const std::string& channelId) {
  int id = schedule_.Add(notification, channelId);
  sent_.push_back({id, channelId, notification});
  // A notification due at once fires at once, as on a phone.
  schedule_.TakeDue(now_);
  return id;
}

void ScriptedNotificationService::CancelAllDisplayedNotifications() { schedule_.ClearDisplayed(); }

void ScriptedNotificationService::CancelAllScheduledNotifications() { schedule_.ClearScheduled(); }

void ScriptedNotificationService::Advance(std::chrono::nanoseconds by) {
  // The cast drops any part finer than the clock's tick, separately on each call.
  now_ += std::chrono::duration_cast<WallClock::duration>(by);
  schedule_.TakeDue(now_);
}

bool ScriptedNotificationService::Open(int id) {
  DisplayedNotification* d = schedule_.FindDisplayed(id);
  if (!d) return false;
  // Copied before the removal below, which may invalidate d.
  launchIntent_ = d->entry;
  if (d->entry.notification.shouldAutoCancel) schedule_.RemoveDisplayed(id);
  return true;
}

}  // namespace wc::notifications
