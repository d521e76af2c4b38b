#pragma once
// One worker thread running posted jobs in order. Services run their network work and the continuations of
// their tasks here, so none of it touches the main loop.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/NoThreads.h"

namespace wc::sdk {

class WorkQueue {
 public:
  // `name` appears in the error line of a job that throws.
  explicit WorkQueue(std::string name);
  // Shuts down if the owner did not.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Safe from any thread, including the worker itself. After Shutdown, jobs are dropped.
  void Post(std::function<void()> job);
  // Runs the jobs already posted, then joins the thread. The owner calls it from its own destructor, so the
  // thread never outlives what its jobs use. Not from the worker.
  void Shutdown();
  // Blocks until every job posted so far (and every job those post) has run. Not from the worker.
  void WaitIdle();
#ifdef WC_NO_THREADS
  // Without threads the main loop runs the jobs (web/MainLoopWorkQueue.cpp); "the worker" is a job running.
  bool IsWorkerThread() const { return running_; }
#else
  bool IsWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
#endif

 private:
  void Run();
#ifdef WC_NO_THREADS
  void RunJobs();
#endif

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;
  bool stopping_ = false;
  bool closed_ = false;
  std::thread thread_;
};

#ifdef WC_NO_THREADS
// Runs the jobs of every queue, those they post included. The main loop calls it between frames.
void RunPendingWork();
#endif

}  // namespace wc::sdk
