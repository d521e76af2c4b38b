#include "sdk/notifications/NotifierWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/NoThreads.h"

namespace wc::notifications {
namespace {

struct ShowJob {
  int id;
  DesktopContent content;
};
struct CloseJob {
  int id;
  std::optional<std::uint32_t> desktopId;
};
using Job = std::variant<ShowJob, CloseJob>;

// Events arrive only while something is on display; this is how often the worker then looks for them.
constexpr auto kPumpInterval = std::chrono::milliseconds(100);

}  // namespace

// Owned jointly by the worker object and the thread, so a thread left behind at shutdown stays safe.
struct NotifierWorker::Shared {
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::deque<Job> jobs;
  std::size_t running = 0;
  std::vector<Result> results;
  bool stop = false;
  bool done = false;

  void Push(Result r) {
    std::lock_guard lock(mutex);
    results.push_back(std::move(r));
  }

  std::unique_ptr<DesktopNotifier> MakeNotifier(const Factory& factory) {
    std::unique_ptr<DesktopNotifier> notifier = factory();
    notifier->SetEvents({[this](int id) { Push(Opened{id}); }, [this](int id) { Push(Dismissed{id}); }});
    return notifier;
  }

  void Do(DesktopNotifier& notifier, const Job& job) {
    if (auto* show = std::get_if<ShowJob>(&job)) {
      auto result = notifier.Show(show->id, show->content);
      if (auto* desktopId = std::get_if<std::uint32_t>(&result)) {
        Push(Shown{show->id, *desktopId});
      } else {
        Push(ShowFailed{show->id, std::get<std::string>(result)});
      }
    } else {
      auto& close = std::get<CloseJob>(job);
      notifier.Close(close.id, close.desktopId);
    }
  }

#ifdef WC_NO_THREADS
  // Without threads the jobs run when they are given, on the caller's thread: only a notifier that never
  // blocks (the browser's) is made there.
  std::unique_ptr<DesktopNotifier> inlineNotifier;
  void RunInline(const Factory& factory) {
    if (!inlineNotifier) inlineNotifier = MakeNotifier(factory);
    while (!jobs.empty()) {
      Job job = std::move(jobs.front());
      jobs.pop_front();
      Do(*inlineNotifier, job);
    }
  }
#endif

  void Run(const Factory& factory) {
    std::unique_ptr<DesktopNotifier> notifier = MakeNotifier(factory);
    for (;;) {
      std::optional<Job> job;
      {
        std::unique_lock lock(mutex);
        auto ready = [this] { return stop || !jobs.empty(); };
        if (notifier->WantsPump()) {
          wake.wait_for(lock, kPumpInterval, ready);
        } else {
          wake.wait(lock, ready);
        }
        if (!jobs.empty()) {
          job = std::move(jobs.front());
          jobs.pop_front();
          ++running;
        } else if (stop) {
          break;
        }
      }
      if (job) {
        Do(*notifier, *job);
        std::lock_guard lock(mutex);
        --running;
      }
      notifier->Pump();
    }
    notifier.reset();
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_all();
  }
};

NotifierWorker::NotifierWorker(Factory factory, std::chrono::milliseconds shutdownGrace)
    : shared_(std::make_shared<Shared>()), factory_(std::move(factory)), shutdownGrace_(shutdownGrace) {}

NotifierWorker::~NotifierWorker() { Shutdown(); }

void NotifierWorker::Shutdown() {
  if (!started_ || shutDown_) return;
  shutDown_ = true;
#ifdef WC_NO_THREADS
  shared_->inlineNotifier.reset();
#else
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->wake.notify_all();
  if (!shared_->finished.wait_for(lock, shutdownGrace_, [this] { return shared_->done; })) {
    Log::Warning("The desktop notification service does not answer; " +
                 std::to_string(shared_->jobs.size() + shared_->running) + " notification requests are left undone.");
  }
#endif
}

void NotifierWorker::Start() {
  if (started_) return;
  started_ = true;
#ifndef WC_NO_THREADS
  // Detached: at shutdown the game waits only the grace period for a desktop that may never answer.
  std::thread([shared = shared_, factory = factory_] { shared->Run(factory); }).detach();
#endif
}

void NotifierWorker::Show(int id, DesktopContent content) {
  if (shutDown_) return;
  Start();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(ShowJob{id, std::move(content)});
  }
  shared_->wake.notify_all();
#ifdef WC_NO_THREADS
  shared_->RunInline(factory_);
#endif
}

void NotifierWorker::Close(int id, std::optional<std::uint32_t> desktopId) {
  if (shutDown_) return;
  Start();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->jobs.push_back(CloseJob{id, desktopId});
  }
  shared_->wake.notify_all();
#ifdef WC_NO_THREADS
  shared_->RunInline(factory_);
#endif
}

std::vector<NotifierWorker::Result> NotifierWorker::TakeResults() {
  std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->results, {});
}

std::size_t NotifierWorker::PendingJobs() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->jobs.size() + shared_->running;
}

}  // namespace wc::notifications
