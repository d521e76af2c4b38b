#include "engine/core/MainThread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"

namespace wc {
namespace {
std::mutex gMutex;
std::deque<std::function<void()>> gQueue;
// Read by workers too (IsMainThread), so atomic.
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};
}  // namespace

void MainThread::Post(std::function<void()> work) {
  std::lock_guard lock(gMutex);
  gQueue.push_back(std::move(work));
}

int MainThread::Drain() {
  {
    // Most frames have nothing queued; an empty deque still allocates, so none is made for them.
    std::lock_guard lock(gMutex);
    if (gQueue.empty()) return 0;
  }
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(gMutex);
    batch.swap(gQueue);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("Main-thread task failed: ") + e.what());
    }
  }
  return static_cast<int>(batch.size());
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == gMainThread.load(); }

void MainThread::BindToCurrentThread() { gMainThread.store(std::this_thread::get_id()); }

}  // namespace wc
