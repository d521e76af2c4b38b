// The libnotify path against a stand-in daemon on a private bus. Each program gets its own bus: GLib keeps
// one session connection per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"
#include "sdk/notifications/DesktopNotificationService.h"
#include "tests/engine/prefs/TempDir.h"
#include "tests/sdk/notifications/FakeNotificationDaemon.h"

// GLib keeps a few bytes per D-Bus proxy for the life of the process; not ours to free. GLib has no frame
// pointers, so sanitizer builds need the slow unwinder to see whose allocation it is.
extern "C" const char* __lsan_default_suppressions() { return "leak:g_dbus_proxy_new_for_bus_sync\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace wc::notifications {
namespace {

using namespace std::chrono_literals;

#ifndef WC_DAEMON_ANSWERS
#error "define WC_DAEMON_ANSWERS to 1 or 0"
#endif

// The service clock stands still at this instant and Due() fires at the same one, so a
// notification is due at the first Poll() and no test waits for time to pass.
const WallTime kStart = WallTime(std::chrono::seconds(1'767'603'600));

class LibnotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon.ok()) GTEST_SKIP() << "dbus-daemon is not available";
    // The last argument replaces an address already in the environment, so the tests reach the
    // private bus and not the desktop's own. It must be set before Open(), because GLib keeps the
    // first session connection it makes.
    setenv("DBUS_SESSION_BUS_ADDRESS", daemon.address().c_str(), 1);
  }
  // Each service opened in one test shares the fixture's folder, so a second Open() finds the
  // state the first one saved. The channel is registered here because the tests send to
  // "regularly".
  std::unique_ptr<DesktopNotificationService> Open(std::chrono::milliseconds grace = 2s) {
    DesktopNotificationOptions o;
    o.dataDir = dir.path();
    o.clock = [] { return kStart; };
    o.shutdownGrace = grace;
    auto s = std::make_unique<DesktopNotificationService>(std::move(o));
    NotificationChannel c;
    c.id = "regularly";
    c.importance = Importance::High;
    s->RegisterChannel(c);
    return s;
  }
  static Notification Due(const char* title) {
    Notification n;
    n.title = title;
    n.text = "Let's get very big fihies😎";
    n.fireTime = kStart;
    return n;
  }
  // A bound for a broken worker, not a measurement.
  template <class F>
  static bool Eventually(F done, DesktopNotificationService* s = nullptr) {
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      // Pass the service when the condition depends on work that Poll() does on this thread; leave
      // it out to watch the daemon alone.
      if (s) s->Poll();
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  testing::FakeNotificationDaemon daemon{WC_DAEMON_ANSWERS != 0};
  prefs::testing::TempDir dir;
  LogCapture log;
};

#if WC_DAEMON_ANSWERS
TEST_F(LibnotifyTest, ShowsWithAnOpenActionHearsTheClickAndClosesOnCancel) {
  auto s = Open();
  int raised = 0;
  s->SetBringToFront([&] { ++raised; });
  s->SendNotification(Due("【🐟It's time to fishing🐟】"), "regularly");
  s->Poll();
  // The entry is listed before the daemon's answer supplies its desktop id, so the wait needs
  // both; the emptiness check guards the [0].
  ASSERT_TRUE(Eventually([&] { return !s->schedule().displayed().empty() &&
                                      s->schedule().displayed()[0].desktopId.has_value(); }, s.get()));
  auto seen = daemon.notified();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].summary, "【🐟It's time to fishing🐟】");
  EXPECT_EQ(seen[0].body, "Let's get very big fihies😎");
  // The list is flat, key then label: "default" and "open" are both labelled "Open".
  EXPECT_EQ(seen[0].actions, (std::vector<std::string>{"default", "Open", "open", "Open"}));
  std::uint32_t desktopId = *s->schedule().displayed()[0].desktopId;

  daemon.Click(desktopId, "open");
  ASSERT_TRUE(Eventually([&] { return s->GetLastNotificationIntent().has_value(); }, s.get()));
  EXPECT_EQ(s->GetLastNotificationIntent()->channel, "regularly");
  EXPECT_EQ(raised, 1);

  s->CancelAllDisplayedNotifications();
  EXPECT_TRUE(Eventually([&] { return daemon.closed() == std::vector<std::uint32_t>{desktopId}; }, s.get()));
}

TEST_F(LibnotifyTest, ALaterRunClosesWhatAnEarlierOneShowed) {
  std::uint32_t desktopId = 0;
  {
    auto s = Open();
    s->SendNotification(Due("left on screen"), "regularly");
    s->Poll();
    // The desktop id has to be known before this scope ends, since the next service can close the
    // notification only by the id read back from the folder.
    ASSERT_TRUE(Eventually([&] { return s->schedule().displayed()[0].desktopId.has_value(); }, s.get()));
    desktopId = *s->schedule().displayed()[0].desktopId;
  }
  auto s = Open();
  s->CancelAllDisplayedNotifications();
  EXPECT_TRUE(Eventually([&] { return daemon.closed() == std::vector<std::uint32_t>{desktopId}; }, s.get()));
}
#else
TEST_F(LibnotifyTest, ADaemonThatNeverAnswersHoldsNeitherTheFrameNorTheExit) {
  // The grace bounds how long the destructor waits for a worker stuck in Notify; 100 ms keeps the
  // test short.
  auto s = Open(/*grace=*/100ms);
  s->SendNotification(Due("hung"), "regularly");
  s->Poll();
  // From here the worker is inside a call that gets no answer, so the polls and cancels below run
  // against a blocked worker.
  ASSERT_TRUE(Eventually([&] { return daemon.notifyCalls() >= 1; }));
  for (int frame = 0; frame < 10; ++frame) s->Poll();
  s->CancelAllDisplayedNotifications();
  s->CancelAllScheduledNotifications();
  s->SendNotification(Due("another"), "regularly");
  s->Poll();
  EXPECT_TRUE(s->schedule().scheduled().empty());
  // "hung" was cancelled, and "another" was due at once, so Poll() moved it from scheduled to
  // displayed without waiting for the worker: 1 - 1 + 1 = 1.
  EXPECT_EQ(s->schedule().displayed().size(), 1u);
  s.reset();
  EXPECT_TRUE(log.ContainsSubstring("does not answer"));
}

TEST_F(LibnotifyTest, TheBusGoingAwayDoesNotEndTheGame) {
  auto s = Open(/*grace=*/100ms);
  s->SendNotification(Due("hung"), "regularly");
  s->Poll();
  ASSERT_TRUE(Eventually([&] { return daemon.notifyCalls() >= 1; }));
  // The Notify call must already be pending when the bus stops, hence the wait above.
  daemon.StopBus();
  // The pending call now fails; GLib would end the process here unless told not to.
  s->SendNotification(Due("after the bus"), "regularly");
  ASSERT_TRUE(Eventually([&] { return log.ContainsSubstring("cannot show notifications"); }, s.get()));
}
#endif

}  // namespace
}  // namespace wc::notifications
