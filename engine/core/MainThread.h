#pragma once
// Work that worker threads hand to the main loop; drained once per frame, in posting order.
#include <functional>

namespace wc {

class MainThread {
 public:
  // Safe from any thread.
  static void Post(std::function<void()> work);
  // Runs everything posted so far; called by the frame loop. Returns how many items ran.
  static int Drain();
  static bool IsMainThread();
  // Marks the calling thread as the main one (the engine does so when it starts).
  static void BindToCurrentThread();
};

}  // namespace wc
