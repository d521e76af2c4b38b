/*
 * Drives the desktop notification service against a fake desktop and a clock that the tests set by
 * hand. Sending puts an entry in a schedule kept on disk; Poll moves due entries to the displayed
 * list and passes them to a worker, which talks to the desktop. Answers, clicks and dismissals
 * come back through later polls, so tests first wait for the desktop to be called and then poll
 * until the schedule shows the result. Opening a second service on the same folder plays the next
 * start of the game.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "sdk/notifications/DesktopNotificationService.h"
#include "tests/engine/prefs/TempDir.h"
#include "tests/sdk/notifications/FakeNotifier.h"

namespace wc::notifications {
namespace {

using namespace std::chrono_literals;
using testing::FakeDesktop;

// A fixed start time, so that whether something is due depends on the test and not on the day it
// runs.
const WallTime kStart = WallTime(std::chrono::seconds(1'767'603'600));

NotificationChannel Channel(std::string id = "regularly") {
  NotificationChannel c;
  c.id = std::move(id);
  c.name = "regularly push";
  c.importance = Importance::High;
  return c;
}

// The icons are names without folder or extension; the service looks for them as png files in its
// icon folder.
Notification At(WallTime when, std::string title = "Come back") {
  Notification n;
  n.title = std::move(title);
  n.text = "The fish miss you";
  n.smallIcon = "icon_s";
  n.largeIcon = "icon_l";
  n.fireTime = when;
  n.number = 1;
  return n;
}

// The folder, the desktop and the clock belong to the fixture and outlast each service, so state
// carries over from one Open to the next just as it would between runs.
class DesktopNotificationServiceTest : public ::testing::Test {
 protected:
  std::unique_ptr<DesktopNotificationService> Open(std::chrono::milliseconds grace = 2s) {
    DesktopNotificationOptions o;
    o.dataDir = dir.path();
    o.iconDir = dir.path() / "icons";
    // Reads now at each call, so a test moves time by assigning to it, even while a service is
    // open.
    o.clock = [this] { return now; };
    o.notifier = FakeDesktop::FactoryFor(desktop);
    o.shutdownGrace = grace;
    return std::make_unique<DesktopNotificationService>(std::move(o));
  }
  // Polls until `done` holds; a bound for a broken worker, not a measurement.
  template <class F>
  bool PollUntil(DesktopNotificationService& s, F done) {
    // The limit uses the steady clock and not now, which stands still while this loop runs.
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      s.Poll();
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  prefs::testing::TempDir dir;
  std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
  WallTime now = kStart;
  LogCapture log;
};

TEST_F(DesktopNotificationServiceTest, TheScheduleOutlivesTheGameAndWhatFellDueMeanwhileShowsAtTheNextStart) {
  std::filesystem::create_directories(dir.path() / "icons");
  std::ofstream(dir.path() / "icons" / "icon_s.png") << "png";
  {
    auto s = Open();
    s->RegisterChannel(Channel());
    EXPECT_EQ(s->SendNotification(At(kStart + 1h, "first"), "regularly"), 1);
    EXPECT_EQ(s->SendNotification(At(kStart + 10h, "second"), "regularly"), 2);
    // At kStart the first entry is still an hour away, so this poll must show nothing.
    s->Poll();
  }
  EXPECT_TRUE(desktop->shown().empty());

  now = kStart + 2h;  // the game was closed meanwhile
  {
    auto s = Open();
    EXPECT_NE(s->schedule().FindChannel("regularly"), nullptr);
    // Loading alone shows nothing: both entries are still scheduled until Poll compares them with
    // the clock. At kStart + 2h the one for +1h is due and the one for +10h is not.
    ASSERT_EQ(s->schedule().scheduled().size(), 2u);
    s->Poll();
    ASSERT_TRUE(desktop->WaitForCalls(1));
    auto shown = desktop->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].content.title, "first");
    EXPECT_EQ(shown[0].content.body, "The fish miss you");
    EXPECT_EQ(shown[0].content.iconPath, (dir.path() / "icons" / "icon_s.png").string());
    EXPECT_EQ(shown[0].content.imagePath, "");  // no icon_l.png supplied
    // The desktop having been called does not mean that its id has reached the schedule yet; that
    // takes further polls. The id must be stored before this service closes, since the next run
    // needs it to close the notification.
    ASSERT_TRUE(PollUntil(*s, [&] { return s->schedule().displayed()[0].desktopId.has_value(); }));
    EXPECT_EQ(s->schedule().scheduled().size(), 1u);
  }

  // A later run still reaches what an earlier one put on the desktop.
  auto s = Open();
  ASSERT_EQ(s->schedule().displayed().size(), 1u);
  s->CancelAllDisplayedNotifications();
  s->CancelAllScheduledNotifications();
  // The fake desktop counts calls across services: one to show in the previous run and one to
  // close now.
  ASSERT_TRUE(desktop->WaitForCalls(2));
  ASSERT_EQ(desktop->closed().size(), 1u);
  EXPECT_EQ(desktop->closed()[0].id, 1);
  EXPECT_EQ(desktop->closed()[0].desktopId, std::optional<std::uint32_t>(100));
  // Closed before the folder is opened again, so the check reads what was saved and not what this
  // service holds in memory.
  s.reset();
  EXPECT_TRUE(Open()->schedule().scheduled().empty());
}

// A clock set before 1970: the schedule keeps times it can read back (never negative), says so, and the next
// start finds every notification instead of rejecting them as bad entries.
// Every start registers its channels again; the file (written durably, on the game's thread) is left alone
// unless a channel is new or has changed.
TEST_F(DesktopNotificationServiceTest, AChannelRegisteredAgainUnchangedLeavesTheFileAlone) {
  NotificationChannel channel = Channel();
  channel.description = "every day";
  // Filled in so that these fields take part in the comparison. One that did not survive the trip
  // through the file would make the channel look changed and cause a write.
  channel.vibrationPattern = {0, 250, 250, 250};
  channel.canShowBadge = true;
  // Each Open() on a line of its own is a whole run, because the temporary service is destroyed at
  // the end of the statement.
  Open()->RegisterChannel(channel);
  const auto file = dir.path() / NotificationStore::kFileName;
  ASSERT_TRUE(std::filesystem::exists(file));
  // Dating the file a day back makes a rewrite visible even where file times are coarse.
  const auto long_ago = std::filesystem::file_time_type::clock::now() - 24h;
  std::filesystem::last_write_time(file, long_ago);

  Open()->RegisterChannel(channel);
  EXPECT_EQ(std::filesystem::last_write_time(file), long_ago);

  channel.importance = Importance::Low;
  Open()->RegisterChannel(channel);
  EXPECT_NE(std::filesystem::last_write_time(file), long_ago);
  auto reopened = Open();
  ASSERT_NE(reopened->schedule().FindChannel("regularly"), nullptr);
  EXPECT_EQ(reopened->schedule().FindChannel("regularly")->importance, Importance::Low);
}

TEST_F(DesktopNotificationServiceTest, AClockBefore1970SchedulesTimesTheNextStartCanRead) {
  now = WallTime(std::chrono::seconds(-86'400 * 365));  // 1969
  {
    auto s = Open();
    s->RegisterChannel(Channel());
    // The clock stands 365 days before 1970, so adding 12 hours or 7 days still gives a negative
    // time. Both entries are accepted and get an id.
    EXPECT_EQ(s->SendNotification(At(now + 12h, "twelve"), "regularly"), 1);
    EXPECT_EQ(s->SendNotification(At(now + 168h, "week"), "regularly"), 2);
  }
  EXPECT_TRUE(log.ContainsSubstring("is outside what the schedule keeps; it is set to 0"));
  auto s = Open();
  ASSERT_EQ(s->schedule().scheduled().size(), 2u);
  for (const NotificationEntry& e : s->schedule().scheduled()) {
    // Both times were raised to 0, the earliest time that the schedule keeps.
    EXPECT_EQ(e.notification.fireTime, WallTime{}) << e.notification.title;
  }
  // The second start read both entries without rejecting one.
  EXPECT_FALSE(log.ContainsSubstring("is skipped"));
}

TEST_F(DesktopNotificationServiceTest, ADesktopThatNeverAnswersDoesNotHoldTheGame) {
  // From here on the desktop blocks whoever calls it, which should be the worker and not this
  // thread.
  desktop->Hold();
  auto s = Open(/*grace=*/50ms);
  s->RegisterChannel(Channel());
  s->SendNotification(At(kStart), "regularly");
  s->Poll();
  // Without this wait the calls below could run before the worker is stuck, and the test would
  // prove nothing.
  ASSERT_TRUE(desktop->WaitUntilBlocked());
  // Everything the game does meanwhile returns.
  now += 1h;
  s->SendNotification(At(kStart), "regularly");
  s->Poll();
  s->CancelAllDisplayedNotifications();
  s->CancelAllScheduledNotifications();
  s->Poll();
  EXPECT_GE(s->worker().PendingJobs(), 1u);
  s.reset();  // gives up after the grace period
  EXPECT_TRUE(log.ContainsSubstring("The desktop notification service does not answer"));
  // Released only after the reset; an earlier answer would let the worker finish in time, and the
  // warning would not appear.
  desktop->Release();
}

TEST_F(DesktopNotificationServiceTest, OpenBringsTheGameForwardAndBecomesTheLaunchData) {
  auto s = Open();
  int raised = 0;
  s->SetBringToFront([&] { ++raised; });
  s->RegisterChannel(Channel());
  Notification n = At(kStart);
  n.intentData = "from-test";
  int id = s->SendNotification(n, "regularly");
  // A second notification that is not clicked shows that the click and the later dismissal each
  // affect just the one they name.
  int other = s->SendNotification(At(kStart), "regularly");
  s->Poll();
  ASSERT_TRUE(desktop->WaitForCalls(2));
  // Being shown is not enough to become the launch data; it takes a click.
  EXPECT_FALSE(s->GetLastNotificationIntent().has_value());

  desktop->ClickOpen(id);
  ASSERT_TRUE(PollUntil(*s, [&] { return s->GetLastNotificationIntent().has_value(); }));
  EXPECT_EQ(s->GetLastNotificationIntent()->channel, "regularly");
  EXPECT_EQ(s->GetLastNotificationIntent()->notification.intentData, "from-test");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(s->schedule().displayed().size(), 2u);  // not auto-cancelled

  desktop->Dismiss(other);
  // Dismissing removes the entry from the displayed list, whereas opening left it there.
  ASSERT_TRUE(PollUntil(*s, [&] { return s->schedule().displayed().size() == 1; }));
  EXPECT_EQ(s->schedule().displayed()[0].entry.id, id);
}

TEST_F(DesktopNotificationServiceTest, WithoutADesktopServiceItSaysSoOnceAndKeepsGoing) {
  desktop->Refuse("Cannot autolaunch D-Bus without X11 $DISPLAY");
  auto s = Open();
  s->RegisterChannel(Channel());
  s->SendNotification(At(kStart), "regularly");
  // Due one minute later, so the desktop refuses two separate attempts while just one warning is
  // expected.
  s->SendNotification(At(kStart + 1min), "regularly");
  s->Poll();
  now += 1min;
  s->Poll();
  ASSERT_TRUE(desktop->WaitForCalls(2));
  ASSERT_TRUE(PollUntil(*s, [&] { return log.ContainsSubstring("cannot show notifications"); }));
  // One more poll gives the second refusal a chance to be reported before the warnings are
  // counted.
  s->Poll();
  int warnings = 0;
  for (auto& line : log.Lines()) warnings += line.text.find("cannot show notifications") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  // Both count as displayed although the desktop showed neither: the schedule moves on without it.
  EXPECT_EQ(s->schedule().displayed().size(), 2u);
  s->CancelAllDisplayedNotifications();
  EXPECT_TRUE(s->schedule().displayed().empty());
}

TEST_F(DesktopNotificationServiceTest, RefusesUnknownChannelsAndShowsNothingWhenTurnedOff) {
  DesktopNotificationOptions o;
  o.dataDir = dir.path();
  o.clock = [this] { return now; };
  o.notifier = FakeDesktop::FactoryFor(desktop);
  o.showOnDesktop = false;
  DesktopNotificationService s(std::move(o));
  // The channel has not been registered yet, so the result is -1 in place of an id.
  EXPECT_EQ(s.SendNotification(At(kStart), "regularly"), -1);
  EXPECT_TRUE(log.Contains("The notification channel \"regularly\" is not registered; the notification is not scheduled."));
  s.RegisterChannel(Channel());
  s.SendNotification(At(kStart), "regularly");
  s.Poll();
  // With showing turned off the entry still moves from scheduled to displayed, but no job is
  // queued for the worker.
  EXPECT_EQ(s.schedule().displayed().size(), 1u);
  EXPECT_EQ(s.worker().PendingJobs(), 0u);
  EXPECT_TRUE(desktop->shown().empty());
}

TEST_F(DesktopNotificationServiceTest, IconNamesFromTheFileNeverLeaveTheIconFolder) {
  std::filesystem::create_directories(dir.path() / "icons");
  // This file exists exactly where "../secret" would lead from the icon folder, so a mere check
  // for existence would accept it. The empty path shows that the name itself was refused.
  std::ofstream(dir.path() / "secret.png") << "not an icon";
  auto s = Open();
  s->RegisterChannel(Channel());
  Notification n = At(kStart);
  n.smallIcon = "../secret";
  n.largeIcon = "..";
  s->SendNotification(n, "regularly");
  s->Poll();
  ASSERT_TRUE(desktop->WaitForCalls(1));
  EXPECT_EQ(desktop->shown()[0].content.iconPath, "");
  EXPECT_EQ(desktop->shown()[0].content.imagePath, "");
}

}  // namespace
}  // namespace wc::notifications

namespace wc::notifications {
namespace {

// Trace is opened and closed through static calls, so it is closed before the file is read, and
// the service is destroyed before that. The clock is fixed at kStart, which makes the traced delay
// exactly 11 seconds.
TEST(DesktopNotificationTraceTest, SchedulingAndCancellingAreTraced) {
  prefs::testing::TempDir dir;
  auto traceFile = dir.path() / "trace.jsonl";
  ASSERT_TRUE(Trace::Open(traceFile.string()));
  {
    DesktopNotificationOptions o;
    o.dataDir = dir.path();
    o.showOnDesktop = false;
    o.clock = [] { return kStart; };
    DesktopNotificationService s(std::move(o));
    s.RegisterChannel(Channel());
    s.SendNotification(At(kStart + 11s), "regularly");
    s.CancelAllDisplayedNotifications();
    s.CancelAllScheduledNotifications();
  }
  Trace::Close();
  std::ifstream in(traceFile);
  std::vector<nlohmann::json> records;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] == "notification") records.push_back(j);
  }
  // One record for the send and one for each cancel call, in the order of the calls. Cancelling
  // the displayed ones leaves a record even though none was displayed.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["event"], "scheduled");
  EXPECT_EQ(records[0]["channel"], "regularly");
  EXPECT_DOUBLE_EQ(records[0]["delay_seconds"].get<double>(), 11.0);
  EXPECT_EQ(records[1]["which"], "displayed");
  EXPECT_EQ(records[2]["which"], "scheduled");
  EXPECT_EQ(records[2]["count"], 1);
}

}  // namespace
}  // namespace wc::notifications
