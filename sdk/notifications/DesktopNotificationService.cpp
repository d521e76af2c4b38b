/*
 * Keeps a saved schedule of notifications, hands due ones to a worker that talks to the desktop,
 * and applies the worker's answers. Poll drives it: it drains the answers through Take, takes due
 * entries from the schedule, saves, then asks the worker to show them. An entry's id ties an
 * answer back to its displayed record, which may be gone by then, so a lookup can come back empty.
 * Changes to the schedule are followed by a save, so that the next start can load them.
 */
#include "sdk/notifications/DesktopNotificationService.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "sdk/notifications/LibnotifyNotifier.h"

namespace wc::notifications {
namespace {

NotifierWorker::Factory NotifierOrDefault(NotifierWorker::Factory factory) {
  if (factory) return factory;
  return [] { return CreateLibnotifyNotifier("Wendlecove"); };
}

// Fractions of a second survive: 1500 ms after the epoch gives 1.5.
double UnixSeconds(WallTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// A missing channel counts as Normal; only Low importance lowers the urgency.
Urgency UrgencyOf(const NotificationChannel* channel) {
  return channel && channel->importance == Importance::Low ? Urgency::Low : Urgency::Normal;
}

}  // namespace

// options_ is built first because the other members read from it. Its notifier factory is moved
// away here and must not be called later.
DesktopNotificationService::DesktopNotificationService(DesktopNotificationOptions options)
    : options_(std::move(options)),
      store_(options_.dataDir),
      worker_(NotifierOrDefault(std::move(options_.notifier)), options_.shutdownGrace,
              options_.notifierMode) {
  // Loaded before any result is taken in, because Take looks entries up in schedule_.
  store_.Load(schedule_);
  worker_.OnResults([this] {
    for (auto& result : worker_.TakeResults()) Take(result);
  });
}

DesktopNotificationService::~DesktopNotificationService() {
  // Whatever the desktop answered meanwhile (identifiers of shown notifications) is worth keeping.
  worker_.Shutdown();
  bool changed = false;
  // Take is bypassed: it would save for each identifier and could call bringToFront_ during
  // destruction. One save at the end covers all the new identifiers.
  for (auto& result : worker_.TakeResults()) {
    if (auto* shown = std::get_if<NotifierWorker::Shown>(&result)) {
      if (auto* d = schedule_.FindDisplayed(shown->id)) {
        d->desktopId = shown->desktopId;
        changed = true;
      }
    }
  }
  if (changed) Save();
}

void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
  // Every start registers the same channels: the file is written only when one is new or changed.
  if (schedule_.RegisterChannel(channel)) Save();
}

int DesktopNotificationService::SendNotification(const Notification& notification, const std::string& channelId) {
  int id = schedule_.Add(notification, channelId);
  // A negative id means nothing was added, so there is nothing to save or trace.
  if (id < 0) return id;
  Save();
  // The delay is negative when the fire time has already passed: a fire time of 940 with the clock
  // at 1000 gives -60.
  Trace::Record("notification", {{"event", std::string("scheduled")},
                                 {"id", std::int64_t{id}},
                                 {"channel", channelId},
                                 {"title", notification.title},
                                 {"fire_time", UnixSeconds(notification.fireTime)},
                                 {"delay_seconds", UnixSeconds(notification.fireTime) - UnixSeconds(Now())}});
  return id;
}

void DesktopNotificationService::CancelAllDisplayedNotifications() {
  auto displayed = schedule_.ClearDisplayed();
  for (const DisplayedNotification& d : displayed) {
    // desktopId is filled in only once the Shown answer has been handled, so the entry's own id
    // goes along.
    if (options_.showOnDesktop) worker_.Close(d.entry.id, d.desktopId);
  }
  // Every resume cancels everything; a schedule that was already empty is not written again.
  if (!displayed.empty()) Save();
  Trace::Record("notification", {{"event", std::string("cancelled")},
                                 {"which", std::string("displayed")},
                                 {"count", static_cast<std::int64_t>(displayed.size())}});
}

void DesktopNotificationService::CancelAllScheduledNotifications() {
  std::size_t n = schedule_.ClearScheduled();
  if (n > 0) Save();
  Trace::Record("notification", {{"event", std::string("cancelled")},
                                 {"which", std::string("scheduled")},
                                 {"count", static_cast<std::int64_t>(n)}});
}

void DesktopNotificationService::Poll() {
  for (auto& result : worker_.TakeResults()) Take(result);
  if (schedule_.scheduled().empty()) return;
  auto due = schedule_.TakeDue(Now());
  if (due.empty()) return;
  // Saved before anything is shown, so a stop in between does not leave the old schedule to fire
  // the same entries again.
  Save();
  for (const NotificationEntry& entry : due) {
    const NotificationChannel* channel = schedule_.FindChannel(entry.channel);
    // An entry whose channel is unknown is not silenced. Importance None still traces the entry as
    // fired; only the desktop is left out.
    bool silenced = channel && channel->importance == Importance::None;
    Trace::Record("notification", {{"event", std::string("fired")}, {"id", std::int64_t{entry.id}}});
    if (options_.showOnDesktop && !silenced) worker_.Show(entry.id, ContentFor(entry));
  }
}

void DesktopNotificationService::Take(const NotifierWorker::Result& result) {
  if (auto* shown = std::get_if<NotifierWorker::Shown>(&result)) {
    if (auto* d = schedule_.FindDisplayed(shown->id)) {
      d->desktopId = shown->desktopId;
      Save();
    }
  } else if (auto* failed = std::get_if<NotifierWorker::ShowFailed>(&result)) {
    if (!saidUnavailable_) {
      saidUnavailable_ = true;
      Log::Warning("The desktop cannot show notifications (" + failed->reason +
                   "); they are kept and cancelled as usual but not shown.");
    }
  } else if (auto* opened = std::get_if<NotifierWorker::Opened>(&result)) {
    DisplayedNotification* d = schedule_.FindDisplayed(opened->id);
    if (!d) return;  // cancelled in the meantime
    // A copy, so the intent outlives the removal below.
    launchIntent_ = d->entry;
    Log::Info("Notification " + std::to_string(opened->id) + " opened the game.");
    Trace::Record("notification", {{"event", std::string("opened")}, {"id", std::int64_t{opened->id}}});
    if (d->entry.notification.shouldAutoCancel) {
      // Close reads d, which points into the schedule, so it must come before RemoveDisplayed.
      worker_.Close(d->entry.id, d->desktopId);
      schedule_.RemoveDisplayed(opened->id);
      Save();
    }
    if (bringToFront_) bringToFront_();
  } else if (auto* dismissed = std::get_if<NotifierWorker::Dismissed>(&result)) {
    if (schedule_.RemoveDisplayed(dismissed->id)) Save();
  }
}

DesktopContent DesktopNotificationService::ContentFor(const NotificationEntry& entry) const {
  DesktopContent c;
  c.title = entry.notification.title;
  c.body = entry.notification.text;
  c.iconPath = IconPath(entry.notification.smallIcon);
  c.imagePath = IconPath(entry.notification.largeIcon);
  c.urgency = UrgencyOf(schedule_.FindChannel(entry.channel));
  return c;
}

// An empty result means no icon: the name is not a plain one, the folder is unset or the file is
// absent.
std::string DesktopNotificationService::IconPath(const std::string& name) const {
  // Icon names come from the schedule file: only plain names, never paths.
  if (name.empty() || options_.iconDir.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return {};
  std::filesystem::path file = options_.iconDir / (name + ".png");
  std::error_code ec;
  // The error_code overload turns a failed file check into no icon instead of an exception.
  return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

void DesktopNotificationService::Save() { store_.Save(schedule_); }

}  // namespace wc::notifications
