// WorkQueue where there are no threads (a web page by default): jobs wait in the queue until the main loop
// runs them between frames (RunPendingWork), in posting order, on the main thread. The blocking calls a worker
// makes on the desktop do not block here: the bundled document is a file in memory, and HTTP answers
// arrive through the browser's event loop.
#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/remote_config/WorkQueue.h"

namespace wc::sdk {
namespace {

std::vector<WorkQueue*>& LiveQueues() {
  static auto* queues = new std::vector<WorkQueue*>;
  return *queues;
}

}  // namespace

WorkQueue::WorkQueue(std::string name) : name_(std::move(name)) { LiveQueues().push_back(this); }

WorkQueue::~WorkQueue() {
  Shutdown();
  auto& queues = LiveQueues();
  queues.erase(std::remove(queues.begin(), queues.end(), this), queues.end());
}

void WorkQueue::Shutdown() {
  if (closed_) return;
  if (!running_) RunJobs();
  closed_ = true;
  jobs_.clear();
}

void WorkQueue::Post(std::function<void()> job) {
  if (closed_) return;
  jobs_.push_back(std::move(job));
}

void WorkQueue::WaitIdle() {
  if (!running_) RunJobs();
}

void WorkQueue::RunJobs() {
  running_ = true;
  while (!jobs_.empty() && !closed_) {
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(name_ + ": background task failed: " + e.what());
    } catch (...) {
      Log::Error(name_ + ": background task failed");
    }
  }
  running_ = false;
}

void WorkQueue::Run() { RunJobs(); }

void RunPendingWork() {
  // A job may make or destroy queues: walk a copy, and skip the ones gone meanwhile.
  std::vector<WorkQueue*> queues = LiveQueues();
  for (WorkQueue* queue : queues) {
    auto& live = LiveQueues();
    if (std::find(live.begin(), live.end(), queue) != live.end()) queue->WaitIdle();
  }
}

}  // namespace wc::sdk
