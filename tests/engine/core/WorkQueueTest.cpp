// The work queue in both of its modes, its shutdown, and the frame that runs the main-loop one.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/WorkQueue.h"

namespace wc {
namespace {

using namespace std::chrono_literals;

// A gate a job waits at until the test opens it.
struct Gate {
  // The mutex guards both flags. They stay set once set, so it doesn't matter whether the job or
  // the test gets to the gate first.
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  bool reached = false;
  // Announces its arrival before it blocks. If the gate is already open, the predicate holds at
  // once and the job passes straight through.
  void Wait() {
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  // Gives false if no job has arrived within 10 seconds, so a broken queue fails the test and
  // doesn't hang it.
  bool WaitReached() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return reached; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST(WorkQueueTest, ThreadedJobsRunInOrderOffTheMainThread) {
  WorkQueue queue("test", WorkMode::Threaded);
  // A plain vector is enough: one worker runs the jobs one after another, and the test reads it
  // only after WaitIdle.
  std::vector<int> order;
  std::atomic<bool> onMain{false};
  for (int i = 0; i < 5; ++i) {
    queue.Post([&, i] {
      order.push_back(i);
      if (MainThread::IsMainThread()) onMain = true;
      if (i == 2) queue.Post([&] { order.push_back(10); });  // a job's follow-up comes after what was posted
    });
  }
  // Waiting for idle has to cover the follow-up as well, though it was posted from inside a job.
  queue.WaitIdle();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 10}));
  EXPECT_FALSE(onMain);
}

TEST(WorkQueueTest, MainLoopJobsRunOnlyInTheFrameOnTheMainThread) {
  WorkQueue queue("test", WorkMode::MainLoop);
  std::vector<int> order;
  bool allOnMain = true;
  for (int i = 0; i < 3; ++i) {
    queue.Post([&, i] {
      order.push_back(i);
      allOnMain = allOnMain && MainThread::IsMainThread();
    });
  }
  EXPECT_TRUE(order.empty());
  {
    // The engine is made after the jobs were posted, and its frame must still find the queue.
    Engine engine;
    engine.Frame();  // well inside one slice
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(allOnMain);
}

TEST(WorkQueueTest, EverySliceRunsAtLeastOneJobOfEachQueue) {
  WorkQueue a("a", WorkMode::MainLoop);
  WorkQueue b("b", WorkMode::MainLoop);
  std::vector<std::string> ran;
  for (int i = 0; i < 3; ++i) {
    a.Post([&] { ran.push_back("a"); });
    b.Post([&] { ran.push_back("b"); });
  }
  // No time at all is allowed, yet each queue gets one job done, so a busy queue can't starve
  // another.
  WorkQueue::RunMainLoopSlice(WorkQueue::Clock::duration::zero());
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  // Two jobs are left in each queue; with ample time all four run, and 2 + 4 makes 6.
  WorkQueue::RunMainLoopSlice(std::chrono::seconds(10));
  EXPECT_EQ(ran.size(), 6u);
}

TEST(WorkQueueTest, DelayedJobsWaitTheirTimeAndShutdownDropsThem) {
  for (WorkMode mode : {WorkMode::Threaded, WorkMode::MainLoop}) {
    std::atomic<int> soon{0}, late{0};
    {
      WorkQueue queue("test", mode);
      queue.PostAfter(1ms, [&] { ++soon; });
      queue.PostAfter(1h, [&] { ++late; });
      // Polls until the short job has run, for 10 seconds at most. The slice is what drives the
      // main-loop mode; in threaded mode the worker runs the job by itself.
      for (auto end = std::chrono::steady_clock::now() + 10s; soon == 0 && std::chrono::steady_clock::now() < end;) {
        WorkQueue::RunMainLoopSlice(1ms);
        std::this_thread::sleep_for(1ms);
      }
      // Only the job due in an hour is left, and it counts as pending. The queue's destructor must
      // drop it without waiting for its time.
      EXPECT_EQ(queue.Pending(), 1u);
    }
    EXPECT_EQ(soon, 1);
    EXPECT_EQ(late, 0);
  }
}

TEST(WorkQueueTest, ShutdownRunsWhatWasPostedAndDropsLaterPosts) {
  for (WorkMode mode : {WorkMode::Threaded, WorkMode::MainLoop}) {
    std::atomic<int> ran{0};
    WorkQueue queue("test", mode);
    for (int i = 0; i < 4; ++i) queue.Post([&] { ++ran; });
    // Jobs already posted are finished before Shutdown returns true, in main-loop mode even
    // without a frame.
    EXPECT_TRUE(queue.Shutdown());
    EXPECT_EQ(ran, 4);
    queue.Post([&] { ++ran; });
    // Waiting for idle and running a slice give the late post its chance in either mode, so an
    // unchanged count means it was dropped.
    queue.WaitIdle();
    WorkQueue::RunMainLoopSlice(1ms);
    EXPECT_EQ(ran, 4);
  }
}

TEST(WorkQueueTest, AQueueWhoseLastOwnerLetsGoInsideItsOwnJobEndsSafely) {
  // The owner is dropped by the queue's own job: the worker cannot join itself, and must not touch the freed
  // queue afterwards (AddressSanitizer sees it if it does).
  for (WorkMode mode : {WorkMode::Threaded, WorkMode::MainLoop}) {
    // The outer shared pointer is what the job captures; resetting the inner unique pointer
    // through it destroys the queue from within the job.
    auto owner = std::make_shared<std::unique_ptr<WorkQueue>>(std::make_unique<WorkQueue>("self", mode));
    std::atomic<bool> done{false}, afterward{false};
    // Holds the job back until the test has let go of its own share; otherwise the threaded job
    // could destroy the queue while the test was still posting to it.
    Gate gate;
    (*owner)->Post([owner, &gate, &done] {
      gate.Wait();
      owner->reset();
      done = true;
    });
    (*owner)->Post([&] { afterward = true; });  // dropped with the queue
    owner.reset();  // only the job holds it now
    // The gate opens before the first slice, as a main-loop job runs on this very thread and would
    // otherwise wait for itself.
    gate.Open();
    for (auto end = std::chrono::steady_clock::now() + 10s; !done && std::chrono::steady_clock::now() < end;) {
      if (mode == WorkMode::MainLoop) WorkQueue::RunMainLoopSlice(1ms);
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(done);
    std::this_thread::sleep_for(20ms);  // the worker's last steps, after the job
    EXPECT_FALSE(afterward);
  }
}

TEST(WorkQueueTest, AJobThatNeverReturnsHoldsShutdownOnlyForTheGrace) {
  // The gate is shared with the job because the worker can outlive the queue and even the test's
  // own locals.
  auto gate = std::make_shared<Gate>();
  auto queue = std::make_unique<WorkQueue>("stuck", WorkMode::Threaded);
  queue->Post([gate] { gate->Wait(); });
  // Makes sure the job is running and not just queued, since Shutdown is to be tested against a
  // job that is stuck. A running job still counts as pending.
  ASSERT_TRUE(gate->WaitReached());
  EXPECT_EQ(queue->Pending(), 1u);
  // False says that the 20 ms ran out with the job unfinished.
  EXPECT_FALSE(queue->Shutdown(20ms));
  queue.reset();  // the worker is left with its own state and the gate it captured
  // Lets the abandoned worker come to its end.
  gate->Open();
}

TEST(WorkQueueTest, AThrowingJobIsLoggedAndTheQueueGoesOn) {
  // Declared before the queue, so it is destroyed after it and is still listening while the worker
  // ends.
  LogCapture log;
  Log::SetConsoleEnabled(false);
  WorkQueue queue("thrower", WorkMode::Threaded);
  bool after = false;
  queue.Post([] { throw std::runtime_error("boom"); });
  queue.Post([&] { after = true; });
  queue.WaitIdle();
  EXPECT_TRUE(after);
  // The log line carries the queue's name, which tells the queues apart when a task fails.
  EXPECT_TRUE(log.Contains("thrower: background task failed: boom"));
}

TEST(WorkQueueTest, WorkersHandResultsBackThroughTheMainThreadQueue) {
  WorkQueue queue("compute", WorkMode::Threaded);
  int result = 0;
  bool onMain = false;
  queue.Post([&] {
    int computed = 6 * 7;
    // The number is captured by value, as it is a local of the job and gone by the time the main
    // thread runs this.
    MainThread::Post([&, computed] {
      result = computed;
      onMain = MainThread::IsMainThread();
    });
  });
  queue.WaitIdle();
  // The worker's job is done, but its result waits in the main-thread queue until a frame runs it.
  // The engine is built only afterwards, so posted work must be kept even while there is none.
  EXPECT_EQ(result, 0);
  Engine engine;
  engine.Frame();
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace wc
