#pragma once
// The notification service of the desktop build. Channels and notifications live in the data folder, so a
// schedule outlives the game; due notifications are shown through the desktop (on a work queue of its own) when
// the main loop polls, including those that fell due while the game was closed; what the desktop answers comes
// back on the main thread. It is an engine module: added
// to the engine, it polls at the start of every frame.
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "sdk/notifications/NotificationSchedule.h"
#include "sdk/notifications/NotificationStore.h"
#include "sdk/notifications/NotifierWorker.h"

namespace wc::notifications {

struct DesktopNotificationOptions {
  std::filesystem::path dataDir;
  // Where "icon_s", "icon_l" and other icon names are found as <name>.png; empty shows no icons.
  std::filesystem::path iconDir;
  // False keeps the schedule without showing anything on the desktop (headless runs).
  bool showOnDesktop = true;
  std::function<WallTime()> clock = [] { return WallClock::now(); };
  // Makes the notifier on the worker thread; the default is libnotify.
  NotifierWorker::Factory notifier;
  // Where the notifier's calls run: MainLoop only for a notifier that never blocks.
  WorkMode notifierMode = WorkMode::Threaded;
  std::chrono::milliseconds shutdownGrace = std::chrono::seconds(2);
};

class DesktopNotificationService final : public NotificationService, public EngineModule {
 public:
  explicit DesktopNotificationService(DesktopNotificationOptions options);
  ~DesktopNotificationService() override;

  void RegisterChannel(const NotificationChannel& channel) override;
  int SendNotification(const Notification& notification, const std::string& channelId) override;
  void CancelAllDisplayedNotifications() override;
  void CancelAllScheduledNotifications() override;
  std::optional<NotificationEntry> GetLastNotificationIntent() override { return launchIntent_; }
  WallTime Now() const override { return options_.clock(); }

  // Called when the player opens a notification, to bring the game's window to the front.
  void SetBringToFront(std::function<void()> bringToFront) { bringToFront_ = std::move(bringToFront); }

  // Shows what has fallen due and takes in what the desktop reported. Main thread.
  void Poll();
  void PollEvents() override { Poll(); }

  const NotificationSchedule& schedule() const { return schedule_; }
  const NotifierWorker& worker() const { return worker_; }

 private:
  DesktopContent ContentFor(const NotificationEntry& entry) const;
  std::string IconPath(const std::string& name) const;
  void Save();
  void Take(const NotifierWorker::Result& result);

  DesktopNotificationOptions options_;
  NotificationStore store_;
  NotificationSchedule schedule_;
  NotifierWorker worker_;
  std::optional<NotificationEntry> launchIntent_;
  std::function<void()> bringToFront_;
  bool saidUnavailable_ = false;
};

}  // namespace wc::notifications
