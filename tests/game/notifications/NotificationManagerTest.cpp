/*
 * Drives the notification manager through app departures and returns against a scripted service
 * whose clock moves when a test advances it. The fixture registers the component, installs the
 * service and adds three small scenes; a test starts one, sends pause or resume notices through
 * the engine, moves the clock on and reads what the service holds as sent, scheduled or displayed.
 * Delays are measured from a departure time taken just before the pause notice. World log lines
 * are checked too, so several tests clear the log after start-up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Context.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/notifications/NotificationComponents.h"
#include "game/notifications/NotificationManager.h"
#include "tests/support/sdk/notifications/ScriptedNotificationService.h"
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

using namespace std::chrono_literals;
using notifications::NotificationEntry;
using notifications::ScriptedNotificationService;
using notifications::WallTime;
using ::testing::ElementsAre;

// Compared whole with what the manager sends, so spelling, brackets and emoji must match character
// for character.
constexpr const char* kTitle = "【🐟It's time to fishing🐟】";
constexpr const char* kBody = "Let's get very big fihies😎";

class NotificationManagerTest : public ::testing::Test {
 protected:
  // The scenes name the component by its type string, so it is registered before a test loads one.
  // "Result" has no manager of its own, which lets a test show that the one from "Title" lives on
  // after a scene change.
  void SetUp() override {
    RegisterNotificationComponents(Context::Current().Get<ComponentRegistry>());
    Context::Current().Install<notifications::NotificationService>(&service);
    world.AddScene("Title", R"({"objects": [{"name": "Services", "components": [{"type": "NotificationManager"}]},
                                            {"name": "Other"}]})");
    world.AddScene("Debug", R"({"objects": [{"name": "Services",
                                 "components": [{"type": "NotificationManager", "forDebug": true}]}]})");
    world.AddScene("Result", R"({"objects": [{"name": "Result"}]})");
  }
  // The context was given the address of a fixture member, so the entry is taken out before that
  // member is destroyed.
  void TearDown() override { Context::Current().Remove<notifications::NotificationService>(); }

  void Start(const std::string& scene = "Title") {
    ASSERT_TRUE(world.Load(scene));
    world.Step();
    manager = NotificationManager::Instance();
    ASSERT_NE(manager, nullptr);
  }
  void Leave() {
    world.engine().NotifyPause(true);
    world.Step();
  }
  void Return() {
    world.engine().NotifyPause(false);
    world.Step();
  }
  // Keeps the service's own order. The cast cuts fractions of a second towards zero, so 11.9 s
  // would read as 11 s here; a test that cares about the fraction has to move the clock to the
  // boundary.
  std::vector<std::chrono::seconds> DelaysFrom(WallTime departure) const {
    std::vector<std::chrono::seconds> out;
    for (const NotificationEntry& e : service.scheduled())
      out.push_back(std::chrono::duration_cast<std::chrono::seconds>(e.notification.fireTime - departure));
    return out;
  }

  // Declared before the world, so it is destroyed after it.
  ScriptedNotificationService service;
  TestWorld world;
  NotificationManager* manager = nullptr;
};

TEST_F(NotificationManagerTest, StartRegistersTheChannelSurvivesSceneLoadsAndSchedulesNothing) {
  Start();
  const auto* channel = service.channel("regularly");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->name, "regularly push");
  EXPECT_EQ(channel->description, "Notification is pushed regularly");
  EXPECT_EQ(channel->importance, notifications::Importance::High);
  EXPECT_FALSE(channel->canBypassDnd);
  EXPECT_FALSE(channel->canShowBadge);
  EXPECT_FALSE(channel->enableLights);
  EXPECT_FALSE(channel->enableVibration);
  EXPECT_TRUE(channel->vibrationPattern.empty());
  EXPECT_EQ(channel->lockScreenVisibility, notifications::LockScreenVisibility::Private);
  EXPECT_TRUE(service.sent().empty());
  EXPECT_FALSE(world.log().Contains("pause"));

  // The same pointer after the load means the first instance was kept, not replaced by a new one.
  world.engine().RequestLoad("Result");
  world.Step(2);
  EXPECT_EQ(NotificationManager::Instance(), manager);
  Leave();  // still hears the pause notices in another scene
  EXPECT_EQ(service.scheduled().size(), 8u);
}

TEST_F(NotificationManagerTest, LeavingForTenMinutesSchedulesEightThatAreAllGoneOnReturn) {
  Start();
  world.log().Clear();
  WallTime departure = service.Now();
  Leave();

  ASSERT_EQ(service.scheduled().size(), 8u);
  // The steps are 12 hours and then one to seven days, each less six minutes: 12 h gives 11 h 54
  // min, 168 h gives 167 h 54 min.
  EXPECT_THAT(DelaysFrom(departure), ElementsAre(11h + 54min, 23h + 54min, 47h + 54min, 71h + 54min, 95h + 54min,
                                                 119h + 54min, 143h + 54min, 167h + 54min));
  for (const NotificationEntry& e : service.scheduled()) {
    EXPECT_EQ(e.channel, "regularly");
    EXPECT_EQ(e.notification.title, kTitle);
    EXPECT_EQ(e.notification.text, kBody);
    EXPECT_EQ(e.notification.smallIcon, "icon_s");
    EXPECT_EQ(e.notification.largeIcon, "icon_l");
    EXPECT_EQ(e.notification.number, 1);
    EXPECT_TRUE(e.notification.intentData.empty());
    EXPECT_FALSE(e.notification.shouldAutoCancel);
  }
  // The whole log in order: one pause line, three lines for each of the eight notifications, then
  // the summary, 26 in all.
  std::vector<std::string> expected = {"pause"};
  for (int i = 0; i < 8; ++i)
    expected.insert(expected.end(), {"DoNotification", "DoNotification on Android", "DoNotification End"});
  expected.push_back("8 notifications scheduled, the first in 11 h 54 min");
  EXPECT_EQ(world.log().Texts(), expected);

  service.Advance(10min);
  EXPECT_TRUE(service.displayed().empty());
  Return();
  EXPECT_TRUE(service.scheduled().empty());
  EXPECT_TRUE(service.displayed().empty());
  // The notice is logged in both directions, once on leaving and once on returning.
  EXPECT_EQ(world.log().Count("pause"), 2);
}

TEST_F(NotificationManagerTest, LeavingForThirteenHoursShowsTheFirstWhichTheReturnRemoves) {
  Start();
  Leave();
  // 13 h is past the first fire time (11 h 54 min) but short of the second (23 h 54 min), so one
  // is shown and seven still wait.
  service.Advance(13h);
  ASSERT_EQ(service.displayed().size(), 1u);
  EXPECT_EQ(service.displayed()[0].entry.notification.title, kTitle);
  EXPECT_EQ(service.displayed()[0].entry.id, service.sent()[0].id);
  EXPECT_EQ(service.scheduled().size(), 7u);

  Return();
  EXPECT_TRUE(service.displayed().empty());
  EXPECT_TRUE(service.scheduled().empty());
}

TEST_F(NotificationManagerTest, ForDebugReadsTheHoursAsSeconds) {
  Start("Debug");
  WallTime departure = service.Now();
  Leave();
  EXPECT_THAT(DelaysFrom(departure), ElementsAre(11s, 23s, 47s, 71s, 95s, 119s, 143s, 167s));

  // At 10.9 s nothing is shown and at 11.0 s the first is, so the debug delay is 11 whole seconds
  // and not a fraction hidden by the cast in DelaysFrom.
  service.Advance(10s + 900ms);
  EXPECT_TRUE(service.displayed().empty());
  service.Advance(100ms);
  EXPECT_EQ(service.displayed().size(), 1u);
  // This brings the clock to 166 s, past the seventh delay (143 s) and one second short of the
  // eighth (167 s).
  service.Advance(166s - 11s);
  EXPECT_EQ(service.displayed().size(), 7u);
  service.Advance(1s);
  EXPECT_EQ(service.displayed().size(), 8u);
  EXPECT_TRUE(service.scheduled().empty());
}

TEST_F(NotificationManagerTest, ASecondDepartureReplacesTheFirstSetTimedFromItself) {
  Start();
  Leave();
  service.Advance(2h);
  Return();
  service.Advance(30min);
  WallTime second = service.Now();
  Leave();
  ASSERT_EQ(service.scheduled().size(), 8u);
  // The second departure comes 2 h 30 min after the first. A notification left from the first set
  // would show here as 9 h 24 min.
  EXPECT_EQ(DelaysFrom(second).front(), 11h + 54min);
  EXPECT_EQ(DelaysFrom(second).back(), 167h + 54min);

  // Leaving again without coming back (two pause notices) still leaves eight.
  Leave();
  EXPECT_EQ(service.scheduled().size(), 8u);
}

// One line per departure says what the player will get, counting only what the service took.
struct SummaryCase {
  const char* scene;
  bool serviceForgotTheChannel;
  const char* line;
};

class NotificationSummaryTest : public NotificationManagerTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(NotificationSummaryTest, EachDepartureEndsWithOneLineSayingWhatWasScheduled) {
  const SummaryCase& c = GetParam();
  Start(c.scene);
  ScriptedNotificationService fresh;  // knows no channel, so it refuses every notification
  // Swapped after Start, so the channel was registered with the fixture's service and this one
  // never heard of it.
  if (c.serviceForgotTheChannel) Context::Current().Install<notifications::NotificationService>(&fresh);
  world.log().Clear();
  Leave();
  ASSERT_FALSE(world.log().Texts().empty());
  EXPECT_EQ(world.log().Texts().back(), c.line);
  EXPECT_EQ(world.log().Count(c.line), 1);
  // The fresh service is local to this body, so the context is pointed back at the fixture's
  // before it goes out of scope.
  Context::Current().Install<notifications::NotificationService>(&service);
}

INSTANTIATE_TEST_SUITE_P(Departures, NotificationSummaryTest,
                         ::testing::Values(SummaryCase{"Title", false, "8 notifications scheduled, the first in 11 h 54 min"},
                                           SummaryCase{"Debug", false, "8 notifications scheduled, the first in 11 s"},
                                           SummaryCase{"Title", true, "0 notifications scheduled"}));

TEST_F(NotificationManagerTest, CancelAllNotificationClearsDisplayedAndScheduled) {
  Start();
  Leave();
  // 30 h covers the first two fire times, leaving six scheduled, so the call has entries of both
  // kinds to clear, and no return has cleared them first.
  service.Advance(30h);
  ASSERT_EQ(service.displayed().size(), 2u);
  NotificationManager::CancelAllNotification();
  EXPECT_TRUE(service.displayed().empty());
  EXPECT_TRUE(service.scheduled().empty());
}

TEST_F(NotificationManagerTest, OpenedFromNotificationOnlyForItsOwnChannel) {
  Start();
  struct Case {
    std::optional<std::string> channel;
    bool expected;
  };
  // No launch intent stands for an ordinary start; "news" is a launch from a notification, but on
  // another channel.
  for (const Case& c : {Case{std::nullopt, false}, Case{"regularly", true}, Case{"news", false}}) {
    if (c.channel) {
      service.SetLaunchIntent(NotificationEntry{5, *c.channel, {}});
    } else {
      service.SetLaunchIntent(std::nullopt);
    }
    world.log().Clear();
    EXPECT_EQ(manager->SendEventOnOpenFromNotificationIfNeed(), c.expected) << c.channel.value_or("none");
    EXPECT_THAT(world.log().Texts(),
                ElementsAre(c.expected ? "Open From Notification" : "Not Open From Notification"));
  }
}

TEST_F(NotificationManagerTest, OpeningADisplayedNotificationCountsAsOpenedFromIt) {
  Start();
  Leave();
  // Six minutes past the first fire time, so there is one displayed entry to open. No launch
  // intent is set by hand here.
  service.Advance(12h);
  ASSERT_TRUE(service.Open(service.displayed()[0].entry.id));
  EXPECT_TRUE(manager->SendEventOnOpenFromNotificationIfNeed());
}

}  // namespace
}  // namespace wc::testing
