#include "engine/core/WorkQueue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace wc {

// Shared by the queue object and its worker thread, so a worker that is left behind, or a queue whose last
// owner let go inside one of its own jobs, never touches freed memory.
struct WorkQueue::State {
  using Job = std::function<void()>;

  std::string name;
  WorkMode mode = WorkMode::Threaded;
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<Job> due;
  // By due time; equal times keep their posting order.
  std::multimap<Clock::time_point, Job> delayed;
  std::size_t running = 0;
  bool stopping = false;  // shutting down: due jobs still run, nothing is delayed any more
  bool closed = false;    // every later post is dropped
  bool finished = false;  // the worker has ended
  bool hasThread = false;  // under the lock; `thread` itself is only touched by its maker and by Shutdown
  std::thread thread;

  // Moves the delayed jobs whose time has come behind the due ones. Under the lock.
  void TakeDelayed(Clock::time_point now) {
    while (!delayed.empty() && delayed.begin()->first <= now) {
      due.push_back(std::move(delayed.begin()->second));
      delayed.erase(delayed.begin());
    }
  }
  bool IdleLocked() const { return due.empty() && running == 0; }

  void RunJob(Job& job);
  // Runs one due job on the calling thread; false when none was due. MainLoop queues.
  bool RunOne();
  static void Work(const std::shared_ptr<State>& self);
};

namespace {

std::atomic<WorkMode> gDefaultMode{WorkMode::Threaded};
// The queue whose job the calling thread is running, if any.
thread_local const WorkQueue::State* tRunning = nullptr;

std::mutex gMainLoopMutex;
std::vector<std::weak_ptr<WorkQueue::State>>& MainLoopQueues() {
  static std::vector<std::weak_ptr<WorkQueue::State>> queues;
  return queues;
}

void Unregister(const WorkQueue::State* state) {
  std::lock_guard lock(gMainLoopMutex);
  std::erase_if(MainLoopQueues(), [state](const std::weak_ptr<WorkQueue::State>& weak) {
    auto live = weak.lock();
    return !live || live.get() == state;
  });
}

}  // namespace

void WorkQueue::State::RunJob(Job& job) {
  const State* outer = tRunning;
  tRunning = this;
  try {
    job();
  } catch (const std::exception& e) {
    Log::Error(name + ": background task failed: " + e.what());
  } catch (...) {
    Log::Error(name + ": background task failed");
  }
  tRunning = outer;
  // The job's captures go before the queue counts it finished.
  job = nullptr;
}

bool WorkQueue::State::RunOne() {
  Job job;
  {
    std::lock_guard lock(mutex);
    TakeDelayed(Clock::now());
    if (due.empty()) return false;
    job = std::move(due.front());
    due.pop_front();
    ++running;
  }
  RunJob(job);
  std::lock_guard lock(mutex);
  --running;
  if (IdleLocked()) idle.notify_all();
  return true;
}

void WorkQueue::State::Work(const std::shared_ptr<State>& self) {
  State& s = *self;
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.TakeDelayed(Clock::now());
    if (!s.due.empty()) {
      Job job = std::move(s.due.front());
      s.due.pop_front();
      ++s.running;
      lock.unlock();
      s.RunJob(job);
      lock.lock();
      --s.running;
      if (s.IdleLocked()) s.idle.notify_all();
      continue;
    }
    if (s.stopping) break;
    if (s.delayed.empty()) {
      s.wake.wait(lock);
    } else {
      // A copy: the job's entry may go while this waits.
      const Clock::time_point until = s.delayed.begin()->first;
      s.wake.wait_until(lock, until);
    }
  }
  s.closed = true;
  s.finished = true;
  s.idle.notify_all();
}

WorkQueue::WorkQueue(std::string name) : WorkQueue(std::move(name), DefaultMode()) {}

WorkQueue::WorkQueue(std::string name, WorkMode mode) : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
  state_->mode = mode;
  if (mode == WorkMode::MainLoop) {
    std::lock_guard lock(gMainLoopMutex);
    MainLoopQueues().push_back(state_);
  }
}

WorkQueue::~WorkQueue() { Shutdown(); }

void WorkQueue::PostTo(const std::shared_ptr<State>& state, std::function<void()> job, Clock::duration delay,
                       bool delayed) {
  State& s = *state;
  std::lock_guard lock(s.mutex);
  if (s.closed) return;
  if (delayed) {
    if (s.stopping) return;
    s.delayed.emplace(Clock::now() + std::max(delay, Clock::duration::zero()), std::move(job));
  } else {
    // A shutdown that found no worker runs nothing more.
    if (s.stopping && s.mode == WorkMode::Threaded && !s.hasThread) return;
    s.due.push_back(std::move(job));
  }
  if (s.mode == WorkMode::Threaded && !s.hasThread) {
    s.hasThread = true;
    s.thread = std::thread([self = state] { State::Work(self); });
  }
  s.wake.notify_one();
}

void WorkQueue::Post(std::function<void()> job) { PostTo(state_, std::move(job), {}, false); }

void WorkQueue::PostAfter(Clock::duration delay, std::function<void()> job) {
  PostTo(state_, std::move(job), delay, true);
}

WorkQueue::Poster WorkQueue::poster() const {
  Poster p;
  p.state_ = state_;
  return p;
}

void WorkQueue::Poster::Post(std::function<void()> job) const {
  if (auto state = state_.lock()) PostTo(state, std::move(job), {}, false);
}

void WorkQueue::Poster::PostAfter(Clock::duration delay, std::function<void()> job) const {
  if (auto state = state_.lock()) PostTo(state, std::move(job), delay, true);
}

bool WorkQueue::Shutdown(std::chrono::milliseconds grace) {
  State& s = *state_;
  std::deque<State::Job> dropped;
  std::multimap<Clock::time_point, State::Job> droppedDelayed;
  const bool fromOwnJob = IsWorkerThread();
  bool hasThread = false;
  {
    std::lock_guard lock(s.mutex);
    if (s.stopping) return true;
    s.stopping = true;
    // From here on only this call touches `thread`.
    hasThread = s.hasThread;
    droppedDelayed.swap(s.delayed);
    if (fromOwnJob) {
      dropped.swap(s.due);
      s.closed = true;
    }
  }
  // Dropped jobs' captures go outside the lock: they may post (and be dropped) in turn.
  dropped.clear();
  droppedDelayed.clear();
  if (s.mode == WorkMode::MainLoop) {
    Unregister(&s);
    if (!fromOwnJob) {
      while (s.RunOne()) {
      }
    }
    std::lock_guard lock(s.mutex);
    s.closed = true;
    s.finished = true;
    return true;
  }
  s.wake.notify_all();
  if (!hasThread) {
    std::lock_guard lock(s.mutex);
    s.closed = true;
    s.due.swap(dropped);
    return true;
  }
  if (fromOwnJob) {
    // The thread cannot join itself; it ends as soon as this job returns, on the state it shares.
    s.thread.detach();
    return true;
  }
  if (grace != std::chrono::milliseconds::max()) {
    std::unique_lock lock(s.mutex);
    if (!s.idle.wait_for(lock, grace, [&] { return s.finished; })) {
      s.closed = true;
      lock.unlock();
      s.thread.detach();
      return false;
    }
  }
  s.thread.join();
  return true;
}

void WorkQueue::WaitIdle() {
  State& s = *state_;
  if (IsWorkerThread()) return;
  if (s.mode == WorkMode::MainLoop) {
    while (s.RunOne()) {
    }
    return;
  }
  std::unique_lock lock(s.mutex);
  s.idle.wait(lock, [&] { return s.IdleLocked() || s.finished; });
}

WorkMode WorkQueue::mode() const { return state_->mode; }

bool WorkQueue::IsWorkerThread() const { return tRunning == state_.get(); }

std::size_t WorkQueue::Pending() const {
  std::lock_guard lock(state_->mutex);
  return state_->due.size() + state_->delayed.size() + state_->running;
}

void WorkQueue::SetDefaultMode(WorkMode mode) { gDefaultMode = mode; }

WorkMode WorkQueue::DefaultMode() { return gDefaultMode; }

void WorkQueue::RunMainLoopSlice(Clock::duration budget) {
  // The list's buffer is kept for the next frame's slice (a slice run from inside a task takes a fresh one).
  static thread_local std::vector<std::shared_ptr<State>> spare;
  std::vector<std::shared_ptr<State>> queues = std::move(spare);
  queues.clear();
  {
    std::lock_guard lock(gMainLoopMutex);
    for (auto& weak : MainLoopQueues()) {
      if (auto live = weak.lock()) queues.push_back(std::move(live));
    }
  }
  const auto end = Clock::now() + budget;
  bool ranAny = true;
  for (bool first = true; ranAny && (first || Clock::now() < end); first = false) {
    ranAny = false;
    for (auto& queue : queues) {
      if (!first && Clock::now() >= end) break;
      if (queue->RunOne()) ranAny = true;
    }
  }
  queues.clear();
  spare = std::move(queues);
}

}  // namespace wc
