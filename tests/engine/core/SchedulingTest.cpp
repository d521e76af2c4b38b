/*
 * Checks what runs later on the game's clock: delayed calls, coroutines, seeded random numbers and
 * work posted to the main thread. Timers writes each event to its own list, and the tests advance
 * a TestWorld by frames or seconds and compare that list. Waits count game time, so no test
 * sleeps.
 */
#include <gtest/gtest.h>

#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <thread>
#include "tests/support/TestWorld.h"

namespace wc::testing {
namespace {

class Timers : public Behaviour {
 public:
  std::vector<std::string> events;
  RoutineHandle blink;

  // Stamps the call with the game time in hundredths, rounded: 0.5 s gives 50.5, cut to "ping@50".
  void Ping() { events.push_back("ping@" + std::to_string(static_cast<int>(Time::time() * 100 + 0.5f))); }
  virtual void Pong() { events.push_back("base pong"); }

  Routine Blinker() {
    // The wait also follows the last blink, so the routine stays alive for another half second
    // after "blink2".
    for (int i = 0; i < 3; ++i) {
      events.push_back("blink" + std::to_string(i));
      co_await Seconds{0.5f};
    }
  }
  Routine Child() {
    events.push_back("child start");
    co_await NextFrame{};
    events.push_back("child end");
  }
  Routine Parent() {
    events.push_back("parent start");
    // The parent stays suspended here until the child has finished, including the frame the child
    // waits for.
    co_await Child();
    events.push_back("parent end");
  }
};

class LoudTimers : public Timers {
 public:
  void Pong() override { events.push_back("override pong"); }
};

TEST(DelayedCallTest, RunsAfterItsDelayAndDispatchesVirtually) {
  TestWorld world;
  auto* t = world.engine().CreateGameObject("T")->AddComponent<LoudTimers>();
  t->Invoke(&Timers::Ping, 0.5f);
  // A pointer to a virtual member is resolved on the object when called, so &Timers::Pong must
  // reach the override in LoudTimers.
  t->Invoke(&Timers::Pong, 0.1f);
  world.StepSeconds(0.4);
  // At 0.4 s only the call due at 0.1 s has run, although it was asked for second.
  EXPECT_EQ(t->events, std::vector<std::string>{"override pong"});
  EXPECT_TRUE(t->IsInvoking(&Timers::Ping));
  world.StepSeconds(0.2);
  ASSERT_EQ(t->events.size(), 2u);
  // Only the prefix is compared, since the exact time depends on the frame in which the delay ran
  // out.
  EXPECT_EQ(t->events[1].rfind("ping@", 0), 0u);
  EXPECT_FALSE(t->IsInvoking(&Timers::Ping));
}

TEST(DelayedCallTest, DiesWithItsObjectAndCanBeCancelled) {
  TestWorld world;
  GameObject* o = world.engine().CreateGameObject("T");
  auto* t = o->AddComponent<Timers>();
  t->Invoke(&Timers::Ping, 0.2f);
  Destroy(*o);
  world.StepSeconds(1.0);  // must not touch the freed behaviour (ASan would tell)

  auto* u = world.engine().CreateGameObject("U")->AddComponent<Timers>();
  u->Invoke(&Timers::Ping, 0.2f);
  u->CancelInvoke(&Timers::Ping);
  world.StepSeconds(1.0);
  EXPECT_TRUE(u->events.empty());
}

TEST(RoutineTest, WaitsGameSecondsAndRunsAtOnceUntilFirstWait) {
  TestWorld world;
  auto* t = world.engine().CreateGameObject("T")->AddComponent<Timers>();
  t->StartCoroutine(t->Blinker());
  // The first part runs inside StartCoroutine, before any frame.
  EXPECT_EQ(t->events, std::vector<std::string>{"blink0"});
  // At 0.45 s the first wait is still running; at 0.55 s "blink1" is there; the last step reaches
  // 2.55 s, past the third blink and the wait after it, so no routine is left.
  world.StepSeconds(0.45);
  EXPECT_EQ(t->events.size(), 1u);
  world.StepSeconds(0.1);
  EXPECT_EQ(t->events.size(), 2u);
  world.StepSeconds(2.0);
  EXPECT_EQ(t->events.size(), 3u);
  EXPECT_EQ(world.engine().RunningRoutineCount(), 0u);
}

TEST(RoutineTest, NestedRoutineRunsToItsEndBeforeTheCaller) {
  TestWorld world;
  auto* t = world.engine().CreateGameObject("T")->AddComponent<Timers>();
  t->StartCoroutine(t->Parent());
  world.Step(3);
  EXPECT_EQ(t->events, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST(RoutineTest, StopsByHandleOnDeactivationAndWithItsObject) {
  TestWorld world;
  struct Case {
    const char* name;
    std::function<void(GameObject&, Timers&, RoutineHandle)> stop;
  };
  std::vector<Case> cases = {
      {"handle", [](GameObject&, Timers& t, RoutineHandle h) { t.StopCoroutine(h); }},
      {"deactivate", [](GameObject& o, Timers&, RoutineHandle) { o.SetActive(false); }},
      {"destroy", [](GameObject& o, Timers&, RoutineHandle) { Destroy(o); }},
  };
  for (auto& c : cases) {
    GameObject* o = world.engine().CreateGameObject(c.name);
    auto* t = o->AddComponent<Timers>();
    RoutineHandle h = t->StartCoroutine(t->Blinker());
    c.stop(*o, *t, h);
    // Two seconds would be enough for all three blinks, so a list that still holds one entry
    // proves the stop.
    world.StepSeconds(2.0);
    // The destroyed object has taken its Timers with it, so its list can't be read; the routine
    // count below covers that case.
    if (std::string(c.name) != "destroy") {
      EXPECT_EQ(t->events.size(), 1u) << c.name;
    }
    EXPECT_EQ(world.engine().RunningRoutineCount(), 0u) << c.name;
  }
}

TEST(RandomTest, SeededRangesHonourTheirBounds) {
  TestWorld world;
  Random::InitState(7);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) {
    // The integer range leaves out its upper bound, so 3 never comes up; the float range may
    // return its upper bound.
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    first.push_back(v);
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  // An empty integer range gives its lower bound back.
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::InitState(7);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Random::Range(0, 3), first[static_cast<std::size_t>(i)]);
    // The result is unused, but the draw has to be made: the first pass took an integer and a
    // float in turn, and the same seed repeats the integers only if the draws follow the same
    // pattern.
    Random::Range(-1.0f, 1.0f);
  }
}

TEST(MainThreadTest, WorkPostedFromAWorkerRunsOnTheNextFrame) {
  TestWorld world;
  bool ran = false;
  bool onMain = false;
  std::thread worker([&] { MainThread::Post([&] { ran = true; onMain = MainThread::IsMainThread(); }); });
  // After the join the work has certainly been posted, so a false flag means it is waiting for a
  // frame and not that the worker was slow.
  worker.join();
  EXPECT_FALSE(ran);
  world.Step();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace wc::testing
