/*
 * Checks the service's dependencies after a short delay, then registers the records' current
 * values as defaults, starts a fetch and copies what the service holds into the records. When the
 * fetch succeeds, its values are activated and copied in a second pass, and listeners are told
 * through the main thread's queue. Each task continuation goes through WhileAlive. A record's
 * PropertyName is its key both when registering and when reading, so the two sides must stay in
 * step.
 */
#include "game/services/RemoteConfigDataStore.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneManager.h"
#include "game/services/RemoteValueRules.h"
#include "sdk/remote_config/RemoteConfigDocument.h"

namespace wc {

void RemoteConfigDataStore::Start() {
  // A copy in a later scene has already asked to be removed when it woke; it is gone after this frame.
  if (Instance() != this) return;
  // Set before Delay_ is scheduled, because VersionFetchComplete calls it without a check and
  // calling an empty std::function throws.
  _mainContext = [](std::function<void()> work) { MainThread::Post(std::move(work)); };
  DontDestroyOnLoad(gameObject());
  Invoke(&RemoteConfigDataStore::Delay_, 0.2f);
}

void RemoteConfigDataStore::OnDestroy() { destroyed_ = true; }

template <class T>
std::function<void(sdk::Task<T>)> RemoteConfigDataStore::WhileAlive(
    RemoteConfigDataStore& store, void (RemoteConfigDataStore::*step)(const sdk::Task<T>&)) {
  // The callback holds a Ref and resolves it only when the task ends, since the object may be gone
  // by then. destroyed_ covers a Ref that still resolves after OnDestroy.
  return [self = Ref<RemoteConfigDataStore>(store), step](sdk::Task<T> task) {
    RemoteConfigDataStore* alive = self.Get();
    if (alive && !alive->destroyed_) (alive->*step)(task);
  };
}

void RemoteConfigDataStore::Delay_() {
  // A std::exception thrown in this block, a missing service included, schedules another try 0.6
  // seconds later, with no limit on the number of tries.
  try {
    auto service = Context::Current().FindShared<sdk::RemoteConfigService>();
    if (!service) throw sdk::TaskError("no remote configuration service is installed");
    auto task = service->CheckAndFixDependenciesAsync();
    // Stored before the continuation is attached, because the later steps use service_ without a
    // null check.
    service_ = std::move(service);
    task.ContinueWith(WhileAlive(*this, &RemoteConfigDataStore::OnDependenciesChecked));
  } catch (const std::exception&) {
    Log::Error("Firebase checking and fixing Dependencies are failed.");
    Invoke(&RemoteConfigDataStore::Delay_, 0.6f);
  }
}

void RemoteConfigDataStore::OnDependenciesChecked(const sdk::Task<sdk::DependencyStatus>& task) {
  // A check that ended without a status throws here, which ends this continuation: nothing is registered
  // or fetched, and the built-in defaults stay.
  sdk::DependencyStatus status = task.Result();
  if (status == sdk::DependencyStatus::Available) {
    Log::Info("Firebase dependency status: " + std::string(sdk::DependencyStatusName(status)));
  } else {
    Log::Error("Could not resolve all Firebase dependencies: " + std::string(sdk::DependencyStatusName(status)));
  }
  // Reached with either status. Defaults go in first so that the reads in ApplyValues can fall
  // back on them; that call does not wait for the fetch, whose result is applied by
  // VersionFetchComplete.
  SetDefaults();
  FetchValues();
  ApplyValues();
}

void RemoteConfigDataStore::SetDefaults() {
  std::vector<std::pair<std::string, sdk::ConfigDefault>> defaults;
  defaults.emplace_back(InterstitialFirstShow.PropertyName, std::int64_t{InterstitialFirstShow.Value.Get()});
  defaults.emplace_back(InterstitialInterval.PropertyName, static_cast<double>(InterstitialInterval.Value.Get()));
  // Lists are registered as text: {5, 10, 15, 20, 30} becomes "5,10,15,20,30", which ParseIntList
  // reads back in ApplyList.
  defaults.emplace_back(ConversionPlayTimes.PropertyName, JoinIntList(*ConversionPlayTimes.Value.Get()));
  defaults.emplace_back(ConversionInstTimes.PropertyName, JoinIntList(*ConversionInstTimes.Value.Get()));
  defaults.emplace_back(PushTextNumberList.PropertyName, JoinIntList(*PushTextNumberList.Value.Get()));
  defaults.emplace_back(IsB.PropertyName, IsB.Value.Get());
  service_->SetDefaults(defaults);
}

void RemoteConfigDataStore::FetchValues() {
  service_->FetchAsync(std::chrono::seconds(0))
      .ContinueWith(WhileAlive(*this, &RemoteConfigDataStore::VersionFetchComplete));
}

void RemoteConfigDataStore::VersionFetchComplete(const sdk::Task<>& fetchTask) {
  if (fetchTask.IsCanceled()) {
    Log::Warning("Fetch canceled.");
  } else if (fetchTask.IsFaulted()) {
    Log::Warning("Fetch encountered an error.");
  } else if (fetchTask.IsCompleted()) {
    Log::Info("Fetch completed successfully!");
  }

  // The task state above is only logged; lastFetchStatus decides. Pending and Failure return with
  // the records and the fetched flag unchanged.
  sdk::ConfigInfo info = service_->Info();
  switch (info.lastFetchStatus) {
    case sdk::LastFetchStatus::Pending:
      Log::Info("Latest Fetch call still pending.");
      return;
    case sdk::LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == sdk::FetchFailureReason::Throttled) {
        Log::Warning("Fetch throttled until " +
                     sdk::FormatLocalDateTime(info.throttledEndTime.value_or(std::chrono::system_clock::now())));
      } else if (info.lastFetchFailureReason == sdk::FetchFailureReason::Error) {
        Log::Warning("Fetch failed for unknown reason");
      }
      return;
    case sdk::LastFetchStatus::Success:
      break;
  }
  Log::Info("Remote data loaded and ready.");
  // Activation must precede ApplyValues, or the reads would still return the earlier values. The
  // flag is stored after both, with release order, so a thread that sees it true also sees the
  // record writes made before it.
  service_->ActivateFetched();
  ApplyValues();
  _isAlreadyFetched.store(true, std::memory_order_release);
  // The subscriber list belongs to the main thread, so it is read there, when the callback runs.
  _mainContext([self = Ref<RemoteConfigDataStore>(this)] {
    if (RemoteConfigDataStore* store = self.Get(); store && store->OnFetched.ListenerCount() > 0) {
      store->OnFetched.Invoke();
    }
  });
}

void RemoteConfigDataStore::ApplyList(RemoteConfigDataSet<std::vector<int>>& record) {
  // A text without any number keeps the previous list, so a list never becomes empty through a fetch.
  if (auto list = ParseIntList(service_->GetValue(record.PropertyName).StringValue())) record.Value.Set(std::move(*list));
}

void RemoteConfigDataStore::ApplyValues() {
  // Read as a double although registered as an integer, so a remote 4.7 is accepted and becomes 4.
  InterstitialFirstShow.Value.Set(TruncateToInt32(service_->GetValue(InterstitialFirstShow.PropertyName).DoubleValue()));
  InterstitialInterval.Value.Set(RoundToFloat(service_->GetValue(InterstitialInterval.PropertyName).DoubleValue()));
  ApplyList(ConversionPlayTimes);
  ApplyList(ConversionInstTimes);
  ApplyList(PushTextNumberList);
  IsB.Value.Set(service_->GetValue(IsB.PropertyName).BooleanValue());
  Log::Debug(std::string("----RC ApplyValue-----\nIsB: ") + (IsB.Value.Get() ? "True" : "False"));
}

}  // namespace wc
