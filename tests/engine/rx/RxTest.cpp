/*
 * Pins down how values travel from a source to its subscribers. Subjects deliver synchronously and
 * keep nothing for latecomers, while a ReactiveProperty replays its current value on subscription
 * and speaks again only when it changes. Operators are chained on an Observable view, and
 * disposing the end of a chain releases its sources. Views may outlive what they came from, and a
 * failing subscriber does not stop the others.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"

namespace wc::rx {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

TEST(SubjectTest, MulticastsInSubscriptionOrderWithoutReplay) {
  Subject<int> s;
  std::vector<std::string> log;
  s.OnNext(1);  // nobody listens yet: lost
  s.Subscribe([&](int v) { log.push_back("a" + std::to_string(v)); });
  s.OnNext(2);
  s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
  // Both subscribers hear 3, the older one first; b never gets the 2 sent before it joined.
  s.OnNext(3);
  EXPECT_THAT(log, ElementsAre("a2", "a3", "b3"));
}

// A subscriber that fails is logged with its cause; the later subscribers and later values still arrive, and
// an event's handlers behave the same way.
TEST(SubjectTest, AFailingSubscriberIsLoggedAndTheOthersStillHear) {
  LogCapture captured;
  Subject<int> s;
  std::vector<std::string> log;
  s.Subscribe([&](int v) {
    // Only the value 1 throws, so a2 later proves that the failing subscriber was logged once and
    // kept, not removed.
    if (v == 1) throw std::runtime_error("database or disk is full");
    log.push_back("a" + std::to_string(v));
  });
  s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
  s.OnNext(1);
  s.OnNext(2);
  EXPECT_THAT(log, ElementsAre("b1", "a2", "b2"));
  EXPECT_EQ(captured.Count("A stream subscriber failed: database or disk is full"), 1);

  Event<> clicked;
  int heard = 0;
  clicked += [] { throw std::runtime_error("database or disk is full"); };
  clicked += [&] { ++heard; };
  clicked.Invoke();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(captured.Count("An event handler failed: database or disk is full"), 1);
}

TEST(SubjectTest, DisposingDuringPublishStopsLaterDeliveriesAtOnce) {
  Subject<int> s;
  std::vector<std::string> log;
  // Declared before the first subscriber, whose lambda captures it by reference, and assigned only
  // once the second one exists.
  Subscription second;
  s.Subscribe([&](int v) {
    log.push_back("first" + std::to_string(v));
    second.Dispose();
    // A subscriber added during a publish does not get the value being published, so no "late1"
    // appears.
    s.Subscribe([&](int w) { log.push_back("late" + std::to_string(w)); });
  });
  second = s.Subscribe([&](int v) { log.push_back("second" + std::to_string(v)); });
  s.OnNext(1);
  EXPECT_THAT(log, ElementsAre("first1"));
  EXPECT_TRUE(second.IsDisposed());
}

TEST(SubjectTest, ObservableViewOutlivesItsSubjectSilently) {
  Observable<int> view;
  {
    Subject<int> s;
    view = s.AsObservable();
  }
  int calls = 0;
  // The subject is already gone here; subscribing still returns a Subscription that can be
  // disposed.
  Subscription sub = view.Subscribe([&](int) { ++calls; });
  sub.Dispose();
  EXPECT_EQ(calls, 0);
}

TEST(SubjectTest, OwnerBoundSubscriptionEndsWithItsOwner) {
  Subject<int> s;
  auto owner = std::make_unique<GameObject>("owner");
  int calls = 0;
  // The returned subscription is not kept: destroying the owner is what ends it, and the count
  // below drops to zero without a Dispose.
  s.Subscribe(*owner, [&](int) { ++calls; });
  s.OnNext(1);
  owner.reset();
  s.OnNext(2);
  s.OnNext(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.SubscriberCount(), 0u);
}

TEST(OperatorTest, SelectAndWhereCompose) {
  Subject<int> s;
  std::vector<std::string> out;
  s.AsObservable().Where([](int v) { return v % 2 == 0; }).Select([](int v) { return std::to_string(v * 10); }).Subscribe(
      [&](const std::string& v) { out.push_back(v); });
  // Of 1 to 5 only 2 and 4 pass the filter, and they are multiplied by ten before becoming text.
  for (int i = 1; i <= 5; ++i) s.OnNext(i);
  EXPECT_THAT(out, ElementsAre("20", "40"));
}

// The short-tap shape: stamp downs and ups, pair each up with the latest down, keep quick ones.
class ShortTapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time comes from now, which At sets by hand, so the tests need no waiting and hit exact
    // milliseconds.
    Clock::SetSource([this] { return now; });
    auto downs = down.AsObservable().Timestamp();
    up.AsObservable()
        .Timestamp()
        .WithLatestFrom(downs, [](const Timestamped<Vector2>& u, const Timestamped<Vector2>& d) { return std::make_pair(u, d); })
        .Where([](const auto& p) {
          // Both limits are inclusive. The first of the pair is the up and the second the down,
          // and it is the down's position that gets recorded.
          return p.first.Timestamp - p.second.Timestamp <= 200ms && (p.first.Value - p.second.Value).sqrMagnitude() <= 2;
        })
        .Subscribe([this](const auto& p) { taps.push_back(p.second.Value); });
  }
  // The source captures this fixture, so it must be removed before the fixture is destroyed.
  void TearDown() override { Clock::SetSource(nullptr); }
  void At(int ms) { now = TimePoint(std::chrono::milliseconds(ms)); }

  TimePoint now{};
  Subject<Vector2> down, up;
  std::vector<Vector2> taps;
};

TEST_F(ShortTapTest, UpBeforeAnyDownPairsWithNothing) {
  At(0);
  // WithLatestFrom emits only once the other stream has given a value, so this up is dropped.
  up.OnNext({1, 1});
  EXPECT_THAT(taps, IsEmpty());
}

TEST_F(ShortTapTest, PairsWithTheLatestDownAndKeepsTheBoundaries) {
  // The limits are tried from both sides: 200 ms passes and 201 does not; a release at (11, 11) is
  // 1 + 1 = 2 away squared, while (12, 10) gives 4.
  struct Case {
    int upAtMs;
    Vector2 upPos;
    bool tap;
  } cases[] = {
      {150, {10, 10}, true}, {200, {10, 10}, true}, {201, {10, 10}, false}, {250, {10, 10}, false},
      {100, {11, 11}, true},  // squared distance exactly 2
      {100, {12, 10}, false},
  };
  for (const Case& c : cases) {
    // One pipeline serves all the cases, so the taps of the previous case must go first.
    taps.clear();
    At(0);
    down.OnNext({500, 500});  // an older press, superseded
    At(1000);
    down.OnNext({10, 10});
    At(1000 + c.upAtMs);
    up.OnNext(c.upPos);
    if (c.tap) {
      // The result is the press position even when the release was at (11, 11).
      EXPECT_THAT(taps, ElementsAre(Vector2{10, 10})) << c.upAtMs;
    } else {
      EXPECT_THAT(taps, IsEmpty()) << c.upAtMs;
    }
  }
}

TEST(OperatorTest, DisposingAPairedStreamReleasesBothSources) {
  Subject<int> a, b;
  Subscription sub = a.AsObservable().WithLatestFrom(b.AsObservable(), [](int x, int y) { return x + y; }).Subscribe([](int) {});
  EXPECT_EQ(a.SubscriberCount(), 1u);
  EXPECT_EQ(b.SubscriberCount(), 1u);
  // One Dispose must reach the main source and the paired one alike, or b would keep a subscriber
  // nobody can remove.
  sub.Dispose();
  EXPECT_EQ(a.SubscriberCount(), 0u);
  EXPECT_EQ(b.SubscriberCount(), 0u);
}

TEST(ReactivePropertyTest, NotifiesOnlyOnChangeAndReplaysTheCurrentValue) {
  ReactiveProperty<int> coin(250);
  std::vector<int> seen;
  coin.Subscribe([&](int v) { seen.push_back(v); });
  EXPECT_THAT(seen, ElementsAre(250));  // at once, inside Subscribe
  // Setting an equal value is silent; the later change to 350 is what adds the second entry.
  coin.SetValue(250);
  EXPECT_THAT(seen, ElementsAre(250));
  coin = 350;
  EXPECT_THAT(seen, ElementsAre(250, 350));  // before the assignment returned
  std::vector<int> late;
  coin.AsObservable().Subscribe([&](int v) { late.push_back(v); });
  EXPECT_THAT(late, ElementsAre(350));
}

TEST(ReactivePropertyTest, SubscriberSeesTheStoredValueDuringNotification) {
  ReactiveProperty<int> p;
  int observedInside = -1;
  // The callback reads the property itself rather than its argument, so it would see the old value
  // if notification came before the store.
  p.Subscribe([&](int) { observedInside = p.Value(); });
  p = 7;
  EXPECT_EQ(observedInside, 7);
}

TEST(ReactivePropertyTest, ViewOfADestroyedPropertyStaysSilent) {
  Observable<int> view;
  {
    ReactiveProperty<int> p(3);
    view = p.AsObservable();
  }
  int calls = 0;
  // A living property would call back at once with 3; after its destruction not even the replay
  // happens.
  view.Subscribe([&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace wc::rx
