/*
 * Tests the scripted notification service, whose clock moves only when a test advances it, and the
 * locator's behaviour with no service installed. Sent notifications wait until the clock passes
 * their fire time, then count as displayed until they are opened or dismissed.
 */
#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "tests/support/sdk/notifications/ScriptedNotificationService.h"

namespace wc::notifications {
namespace {

using namespace std::chrono_literals;

NotificationChannel Channel(const char* id) {
  NotificationChannel c;
  c.id = id;
  return c;
}
Notification Titled(const char* title, WallTime when, bool autoCancel = false) {
  Notification n;
  n.title = title;
  n.fireTime = when;
  n.shouldAutoCancel = autoCancel;
  return n;
}

TEST(ScriptedNotificationServiceTest, FiresInTimeOrderAsTheVirtualClockMoves) {
  ScriptedNotificationService s;
  s.RegisterChannel(Channel("c"));
  const WallTime t0 = s.Now();
  Notification late = Titled("late", t0 + 2h);
  Notification early = Titled("early", t0 + 1h);
  int lateId = s.SendNotification(late, "c");
  s.SendNotification(early, "c");
  s.Advance(59min);
  EXPECT_TRUE(s.displayed().empty());
  // 59 min + 2 h = 179 min, so the entries for 60 and 120 min both fire in this one step, ordered
  // by fire time although "late" was sent first.
  s.Advance(2h);
  ASSERT_EQ(s.displayed().size(), 2u);
  EXPECT_EQ(s.displayed()[0].entry.notification.title, "early");
  EXPECT_EQ(s.Now(), t0 + 179min);

  // Its fire time is already past, so sending displays it without another Advance().
  Notification overdue = Titled("now", t0, true);
  int nowId = s.SendNotification(overdue, "c");
  EXPECT_EQ(s.displayed().size(), 3u);
  EXPECT_TRUE(s.Open(nowId));
  EXPECT_EQ(s.GetLastNotificationIntent()->id, nowId);
  EXPECT_EQ(s.displayed().size(), 2u);  // auto-cancel
  EXPECT_FALSE(s.Open(12345));
  EXPECT_TRUE(s.Dismiss(lateId));
}

TEST(ScriptedNotificationServiceTest, RefusesAnUnknownChannelLikeTheDesktopOne) {
  LogCapture log;
  ScriptedNotificationService s;
  EXPECT_EQ(s.SendNotification({}, "nope"), -1);
  EXPECT_TRUE(s.scheduled().empty());
  EXPECT_TRUE(log.Contains(UnknownChannelMessage("nope")));
}

TEST(NotificationLocatorTest, WithoutAServiceNothingIsScheduledAndItSaysSoOnce) {
  LogCapture log;
  // An earlier test may have installed a service; removing it makes Get() return the fallback.
  Context::Current().Remove<NotificationService>();
  auto& absent = Context::Current().Get<NotificationService>();
  absent.RegisterChannel(Channel("c"));
  EXPECT_EQ(absent.SendNotification({}, "c"), -1);
  EXPECT_FALSE(absent.GetLastNotificationIntent().has_value());
  EXPECT_LE(log.Lines().size(), 1u);

  ScriptedNotificationService s;
  Context::Current().Install<NotificationService>(&s);
  EXPECT_EQ(&Context::Current().Get<NotificationService>(), &s);
  // The context holds a pointer to the local service, so it is removed before that object goes
  // away.
  Context::Current().Remove<NotificationService>();
}

}  // namespace
}  // namespace wc::notifications
