/*
 * Runs posted jobs one at a time on a thread started by the constructor. Post appends under mutex_
 * and wakes Run, which takes jobs from the front. Shutdown raises stopping_, lets Run empty the
 * queue, joins, then sets closed_ to turn later posts away.
 */
#include "sdk/remote_config/WorkQueue.h"

#include <exception>

#include "engine/core/Log.h"

namespace wc::sdk {

WorkQueue::WorkQueue(std::string name) : name_(std::move(name)) {
  // thread_ is declared last, so the members Run uses exist before it starts.
  thread_ = std::thread([this] { Run(); });
}

WorkQueue::~WorkQueue() {
  if (IsWorkerThread()) {
    // The last owner let go from inside a job; the thread cannot join itself.
    thread_.detach();
    return;
  }
  Shutdown();
}

void WorkQueue::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  closed_ = true;
  // Drops jobs posted after Run's last look at the queue.
  jobs_.clear();
}

void WorkQueue::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkQueue::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void WorkQueue::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping, and everything posted has run
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // Keeps WaitIdle blocked while the queue is empty but its last job still runs.
    running_ = true;
    // Unlocked so the job itself can Post.
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(name_ + ": background task failed: " + e.what());
    } catch (...) {
      Log::Error(name_ + ": background task failed");
    }
    lock.lock();
    running_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

}  // namespace wc::sdk
