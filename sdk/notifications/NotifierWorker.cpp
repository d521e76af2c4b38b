#include "sdk/notifications/NotifierWorker.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace wc::notifications {
namespace {

// Events arrive only while something is on display; this is how often the worker then looks for them.
constexpr auto kPumpInterval = std::chrono::milliseconds(100);

}  // namespace

// Shared by the worker object and the queue's jobs, so a job left running at shutdown stays safe.
struct NotifierWorker::Shared {
  Factory factory;
  WorkQueue::Poster poster;
  // Made by the first job and used by the worker thread only.
  std::unique_ptr<DesktopNotifier> notifier;
  bool pumpScheduled = false;

  std::mutex mutex;
  std::vector<Result> results;
  std::atomic<std::size_t> pending{0};
  // Set when the worker object shuts down: a job still running afterwards (left behind) reaches nothing
  // outside this state, not even the main-thread queue, which may be going with the process.
  std::atomic<bool> shutDown{false};

  // Main thread only.
  std::function<void()> onResults;

  void Push(Result r) {
    std::lock_guard lock(mutex);
    results.push_back(std::move(r));
  }

  // Hands the news to the main thread; the handler is read there, so a worker left behind never reaches it.
  void Announce(const std::shared_ptr<Shared>& self) {
    if (shutDown) return;
    MainThread::Post([weak = std::weak_ptr<Shared>(self)] {
      if (auto s = weak.lock(); s && s->onResults) s->onResults();
    });
  }

  DesktopNotifier& Notifier(const std::shared_ptr<Shared>& self) {
    if (!notifier) {
      notifier = factory();
      std::weak_ptr<Shared> weak = self;
      auto report = [weak](Result r) {
        if (auto s = weak.lock()) {
          s->Push(std::move(r));
          s->Announce(s);
        }
      };
      notifier->SetEvents({[report](int id) { report(Opened{id}); }, [report](int id) { report(Dismissed{id}); }});
    }
    return *notifier;
  }

  // Events come in only while the worker pumps the desktop's messages.
  void KeepPumping(const std::shared_ptr<Shared>& self) {
    notifier->Pump();
    if (pumpScheduled || !notifier->WantsPump()) return;
    pumpScheduled = true;
    poster.PostAfter(kPumpInterval, [self] {
      self->pumpScheduled = false;
      self->KeepPumping(self);
    });
  }
};

NotifierWorker::NotifierWorker(Factory factory, std::chrono::milliseconds shutdownGrace, WorkMode mode)
    : shared_(std::make_shared<Shared>()), shutdownGrace_(shutdownGrace), queue_("desktop notifications", mode) {
  shared_->factory = std::move(factory);
  shared_->poster = queue_.poster();
}

NotifierWorker::~NotifierWorker() { Shutdown(); }

void NotifierWorker::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  shared_->onResults = nullptr;
  shared_->shutDown = true;
  if (!started_) return;
  // The notifier goes on the thread that made it (its GLib context is that thread's).
  queue_.Post([shared = shared_] { shared->notifier.reset(); });
  if (!queue_.Shutdown(shutdownGrace_)) {
    Log::Warning("The desktop notification service does not answer; " + std::to_string(shared_->pending.load()) +
                 " notification requests are left undone.");
  }
}

void NotifierWorker::Enqueue(std::function<void(Shared&)> job) {
  if (shutDown_) return;
  started_ = true;
  ++shared_->pending;
  queue_.Post([shared = shared_, job = std::move(job)] {
    shared->Notifier(shared);
    job(*shared);
    --shared->pending;
    bool news = false;
    {
      std::lock_guard lock(shared->mutex);
      news = !shared->results.empty();
    }
    if (news) shared->Announce(shared);
    shared->KeepPumping(shared);
  });
}

void NotifierWorker::Show(int id, DesktopContent content) {
  Enqueue([id, content = std::move(content)](Shared& s) {
    auto result = s.notifier->Show(id, content);
    if (auto* desktopId = std::get_if<std::uint32_t>(&result)) {
      s.Push(Shown{id, *desktopId});
    } else {
      s.Push(ShowFailed{id, std::get<std::string>(result)});
    }
  });
}

void NotifierWorker::Close(int id, std::optional<std::uint32_t> desktopId) {
  Enqueue([id, desktopId](Shared& s) { s.notifier->Close(id, desktopId); });
}

std::vector<NotifierWorker::Result> NotifierWorker::TakeResults() {
  std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->results, {});
}

void NotifierWorker::OnResults(std::function<void()> handler) { shared_->onResults = std::move(handler); }

std::size_t NotifierWorker::PendingJobs() const { return shared_->pending; }

}  // namespace wc::notifications
