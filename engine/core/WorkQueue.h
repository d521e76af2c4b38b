#pragma once
// The one way work leaves the frame. A queue runs its jobs in posting order, in one of two modes chosen when
// the app starts:
//   Threaded  a worker thread of the queue's own, started with the first job;
//   MainLoop  no thread at all: the frame runs the queues' due jobs on the main thread, a bounded slice per
//             frame (the web build's default, where a page may not start threads).
// Jobs compute; whatever the game must see goes back through MainThread::Post, so behaviours, scenes and the
// UI are only ever touched on the main thread. A job that waits for long (a blocking network call) belongs on a
// queue made Threaded whatever the default, and only where threads exist.
//
// The owner shuts its queue down (the destructor does so too), so no job outlives what it uses.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace wc {

enum class WorkMode { Threaded, MainLoop };

class WorkQueue {
 public:
  using Clock = std::chrono::steady_clock;
  struct State;

  // `name` appears in the error line of a job that throws. Without a mode, the app's default (DefaultMode).
  explicit WorkQueue(std::string name);
  WorkQueue(std::string name, WorkMode mode);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Safe from any thread, including a job of this queue. After Shutdown, jobs are dropped.
  void Post(std::function<void()> job);
  // Runs `job` once `delay` has passed (wall time), after the jobs already due.
  void PostAfter(Clock::duration delay, std::function<void()> job);

  // Posts to a queue for as long as it takes jobs: what a job keeps to post its own follow-ups, since the
  // queue object itself may be gone by the time the job runs. Posts after Shutdown are dropped.
  class Poster {
   public:
    void Post(std::function<void()> job) const;
    void PostAfter(Clock::duration delay, std::function<void()> job) const;

   private:
    friend class WorkQueue;
    std::weak_ptr<State> state_;
  };
  Poster poster() const;

  // Runs the jobs that are due, drops the delayed ones, and ends the worker. Waits at most `grace` for a job
  // stuck in a call nothing can interrupt (a desktop daemon that never answers): such a worker is left to end
  // by itself, holding nothing but the queue's own state and what its jobs captured; returns false then.
  // From one of the queue's own jobs (its last owner letting go), the jobs left are dropped.
  bool Shutdown(std::chrono::milliseconds grace = std::chrono::milliseconds::max());
  // Until every due job posted so far, and every due job those post, has run. In MainLoop mode the calling
  // thread runs them. Not from a job of this queue.
  void WaitIdle();

  WorkMode mode() const;
  bool IsWorkerThread() const;
  // Jobs posted and not finished, delayed ones included.
  std::size_t Pending() const;

  // The mode of queues made without one; set once by the app before it makes anything that posts work.
  static void SetDefaultMode(WorkMode mode);
  static WorkMode DefaultMode();
  // The frame's share of the MainLoop queues: runs due jobs, at least one per queue that has any, until
  // `budget` of wall time has gone. Main thread.
  static void RunMainLoopSlice(Clock::duration budget);


 private:
  static void PostTo(const std::shared_ptr<State>& state, std::function<void()> job, Clock::duration delay,
                     bool delayed);
  std::shared_ptr<State> state_;
};

}  // namespace wc
