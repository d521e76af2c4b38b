#pragma once
// A private D-Bus session bus with a stand-in for the desktop's notification daemon on it, so the libnotify
// path runs for real without a desktop. It can be told never to answer Notify, like a hung daemon.
#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wc::notifications::testing {

class FakeNotificationDaemon {
 public:
  // Starts dbus-daemon; `ok()` is false (and the test should skip) when it is not installed.
  explicit FakeNotificationDaemon(bool answer = true);
  ~FakeNotificationDaemon();

  bool ok() const { return ready_; }
  const std::string& address() const { return address_; }
  // Ends the bus, as a desktop session restarting it would.
  void StopBus();
  // Raises ActionInvoked(desktopId, action) as a click would.
  void Click(std::uint32_t desktopId, const std::string& action);

  struct Seen {
    std::string summary;
    std::string body;
    std::string icon;
    std::vector<std::string> actions;
  };
  std::vector<Seen> notified() const;
  std::vector<std::uint32_t> closed() const;
  int notifyCalls() const { return notifyCalls_; }

 private:
  static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

  bool answer_;
  bool ready_ = false;
  int busPid_ = 0;
  std::string address_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Seen> notified_;
  std::vector<std::uint32_t> closed_;
  std::vector<GDBusMethodInvocation*> unanswered_;
  std::atomic<int> notifyCalls_{0};
  std::uint32_t nextId_ = 7;
};

}  // namespace wc::notifications::testing
