#pragma once
// Runs a DesktopNotifier on a work queue of its own so the game never waits for the desktop. Jobs run in the
// order given; results and events are handed back to the main thread, through the main-thread queue, to the
// handler set with OnResults (and wait in an inbox that TakeResults empties). Its queue is a threaded one unless
// the notifier is known never to block: a desktop daemon may hold a call for tens of seconds, which no frame may
// wait for.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/WorkQueue.h"
#include "sdk/notifications/DesktopNotifier.h"

namespace wc::notifications {

class NotifierWorker {
 public:
  using Factory = std::function<std::unique_ptr<DesktopNotifier>()>;

  struct Shown {
    int id;
    std::uint32_t desktopId;
  };
  struct ShowFailed {
    int id;
    std::string reason;
  };
  struct Opened {
    int id;
  };
  struct Dismissed {
    int id;
  };
  using Result = std::variant<Shown, ShowFailed, Opened, Dismissed>;

  // `factory` runs on the worker thread, which starts with the first job. On destruction the worker gets
  // `shutdownGrace` to finish its jobs; a worker still stuck in the desktop after that is left to end by itself,
  // holding only its own shared state.
  // `mode` may be MainLoop only for a notifier whose calls return at once (the browser's).
  explicit NotifierWorker(Factory factory, std::chrono::milliseconds shutdownGrace = std::chrono::seconds(2),
                          WorkMode mode = WorkMode::Threaded);
  ~NotifierWorker();
  NotifierWorker(const NotifierWorker&) = delete;
  NotifierWorker& operator=(const NotifierWorker&) = delete;

  // Stops taking jobs and waits up to the grace period for those given; the destructor does this too.
  void Shutdown();

  void Show(int id, DesktopContent content);
  void Close(int id, std::optional<std::uint32_t> desktopId);
  // Everything that happened since the last call, in order. Never blocks on the desktop. Main thread.
  std::vector<Result> TakeResults();
  // Run on the main thread (from the main-thread queue) after new results have come in. Main thread.
  void OnResults(std::function<void()> handler);
  // Jobs given and not yet finished.
  std::size_t PendingJobs() const;

 private:
  struct Shared;
  void Enqueue(std::function<void(Shared&)> job);
  std::shared_ptr<Shared> shared_;
  std::chrono::milliseconds shutdownGrace_;
  WorkQueue queue_;
  bool started_ = false;
  bool shutDown_ = false;
};

}  // namespace wc::notifications
