#pragma once
// The window's GL context lent to a worker thread for one job, while the main thread goes on without GL;
// Reclaim takes it back (waiting for the job) before the main thread's next GL call. Where a context cannot
// change threads (no worker threads, a page, or the driver refuses), nothing is lent and the job is dropped:
// it is work the main thread would do anyway when it comes to it.
#include <functional>
#include <thread>

struct SDL_Window;

namespace wc {

class ContextLoan {
 public:
  ContextLoan() = default;
  ~ContextLoan() { Reclaim(); }
  ContextLoan(const ContextLoan&) = delete;
  ContextLoan& operator=(const ContextLoan&) = delete;

  // `context` is current on the calling thread. False when it stays so and the job does not run.
  bool Lend(SDL_Window* window, void* context, std::function<void()> job);
  // The context current on the calling thread again; nothing when it was never lent.
  void Reclaim();
  bool lent() const { return worker_.joinable(); }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::thread worker_;
};

}  // namespace wc
