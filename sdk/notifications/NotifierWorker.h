#pragma once
// Runs a DesktopNotifier on a thread of its own so the game never waits for the desktop. Jobs run in the
// order given; results and events wait in a queue that the main loop takes from.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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
  // `shutdownGrace` to finish its jobs; a worker still stuck in the desktop after that is left behind.
  explicit NotifierWorker(Factory factory, std::chrono::milliseconds shutdownGrace = std::chrono::seconds(2));
  ~NotifierWorker();
  NotifierWorker(const NotifierWorker&) = delete;
  NotifierWorker& operator=(const NotifierWorker&) = delete;

  // Stops taking jobs and waits up to the grace period for those given; the destructor does this too.
  void Shutdown();

  void Show(int id, DesktopContent content);
  void Close(int id, std::optional<std::uint32_t> desktopId);
  // Everything that happened since the last call, in order. Never blocks on the desktop.
  std::vector<Result> TakeResults();
  // Jobs given and not yet finished.
  std::size_t PendingJobs() const;

 private:
  struct Shared;
  void Start();
  std::shared_ptr<Shared> shared_;
  Factory factory_;
  std::chrono::milliseconds shutdownGrace_;
  bool started_ = false;
  bool shutDown_ = false;
};

}  // namespace wc::notifications
