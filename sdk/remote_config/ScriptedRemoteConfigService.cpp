/*
 * Plays the remote configuration service from a script: setters choose the outcomes, the service
 * calls act them out and record themselves, and the accessors return copies of those records.
 * Script, records and values share one mutex. Fetched entries wait in fetched_ until
 * ActivateFetched merges them into active_, which GetValue consults before defaults_. A test
 * therefore sets its script before the call that should see it.
 */
#include "sdk/remote_config/ScriptedRemoteConfigService.h"

#include "engine/core/Engine.h"

namespace wc::sdk {

ScriptedRemoteConfigService::ScriptedRemoteConfigService()
    : worker_(std::make_shared<WorkQueue>("scripted remote config")) {}

ScriptedRemoteConfigService::~ScriptedRemoteConfigService() { worker_->Shutdown(); }

// Replaces the remaining count instead of adding to it; 0 cancels failures still due.
void ScriptedRemoteConfigService::FailNextCheckStarts(int count) {
  std::lock_guard lock(mutex_);
  failStarts_ = count;
}
void ScriptedRemoteConfigService::SetDependencyStatus(DependencyStatus status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}
void ScriptedRemoteConfigService::FaultDependencyCheck(bool fault) {
  std::lock_guard lock(mutex_);
  faultCheck_ = fault;
}
void ScriptedRemoteConfigService::SetNextFetch(FetchScript script) {
  std::lock_guard lock(mutex_);
  next_ = std::move(script);
}
// Bypasses fetch and activation, yet reads back as Remote. A later activation that brings the same
// key overwrites it.
void ScriptedRemoteConfigService::SetActivatedValue(const std::string& key, const std::string& text) {
  std::lock_guard lock(mutex_);
  active_[key] = text;
}

int ScriptedRemoteConfigService::CheckStarts() const {
  std::lock_guard lock(mutex_);
  return checkStarts_;
}
std::vector<double> ScriptedRemoteConfigService::CheckAttemptTimes() const {
  std::lock_guard lock(mutex_);
  return attemptTimes_;
}
std::vector<std::vector<std::pair<std::string, ConfigDefault>>> ScriptedRemoteConfigService::DefaultsRegistered()
    const {
  std::lock_guard lock(mutex_);
  return defaultsCalls_;
}
std::vector<std::chrono::seconds> ScriptedRemoteConfigService::Fetches() const {
  std::lock_guard lock(mutex_);
  return fetches_;
}
int ScriptedRemoteConfigService::Activations() const {
  std::lock_guard lock(mutex_);
  return activations_;
}

// Waits without holding mutex_, since queued work that called back into this service would
// otherwise block on it forever.
void ScriptedRemoteConfigService::WaitIdle() { worker_->WaitIdle(); }

Task<DependencyStatus> ScriptedRemoteConfigService::CheckAndFixDependenciesAsync() {
  std::lock_guard lock(mutex_);
  // Recorded before the failure test, so failed starts count as attempts too; the time is 0.0 when
  // no engine exists. After FailNextCheckStarts(2), three calls leave three attempt times but a
  // checkStarts_ of 1.
  attemptTimes_.push_back(Engine::HasCurrent() ? Engine::Current().time() : 0.0);
  if (failStarts_ > 0) {
    --failStarts_;
    throw TaskError("the dependency check could not be started");
  }
  ++checkStarts_;
  TaskCompletionSource<DependencyStatus> source(worker_);
  if (faultCheck_) {
    source.SetException("the dependency check failed");
  } else {
    source.SetResult(status_);
  }
  // The outcome was set above, so the caller receives a task that has already ended.
  return source.GetTask();
}

void ScriptedRemoteConfigService::SetDefaults(const std::vector<std::pair<std::string, ConfigDefault>>& defaults) {
  std::lock_guard lock(mutex_);
  defaultsCalls_.push_back(defaults);
  // The typed list is kept as a record, while lookups use text. Clearing first drops keys absent
  // from the new list, and assigning in order lets a later duplicate win.
  defaults_.clear();
  for (auto& [key, value] : defaults) defaults_[key] = ConfigDefaultText(value);
}

Task<> ScriptedRemoteConfigService::FetchAsync(std::chrono::seconds cacheExpiration) {
  std::lock_guard lock(mutex_);
  // The expiration is only recorded; it never causes a fetch to be skipped.
  fetches_.push_back(cacheExpiration);
  TaskCompletionSource<> source(worker_);
  switch (next_.outcome) {
    case FetchOutcome::Success:
      // Copied, not moved, because the same script answers later fetches. The other outcomes leave
      // fetched_ alone, so entries from an earlier success can still be activated after a failure.
      fetched_ = next_.entries;
      info_.lastFetchStatus = LastFetchStatus::Success;
      info_.lastFetchFailureReason = FetchFailureReason::Invalid;
      info_.fetchTime = std::chrono::system_clock::now();
      source.SetResult();
      break;
    case FetchOutcome::Error:
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Error;
      source.SetException("scripted fetch error");
      break;
    case FetchOutcome::Throttled:
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Throttled;
      // No other outcome clears this, so the end time remains in Info() after a later success.
      info_.throttledEndTime = next_.throttledEnd;
      source.SetException("scripted throttle");
      break;
    // The task completes successfully while Info() reports Pending, so a caller that checks only
    // the task misses the difference. The failure reason keeps its previous value.
    case FetchOutcome::Pending:
      info_.lastFetchStatus = LastFetchStatus::Pending;
      source.SetResult();
      break;
    // Info() has no canceled state, so this looks like an Error there; only the task tells them
    // apart.
    case FetchOutcome::Canceled:
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Error;
      source.SetCanceled();
      break;
  }
  return source.GetTask();
}

ConfigInfo ScriptedRemoteConfigService::Info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

bool ScriptedRemoteConfigService::ActivateFetched() {
  std::lock_guard lock(mutex_);
  ++activations_;
  // Tests whether a fetch is waiting, not whether it brought entries: a successful fetch with no
  // entries still returns true.
  if (!fetched_) return false;
  // Merges instead of replacing: active values a=1, b=2 and a fetched b=3 end as a=1, b=3.
  for (auto& [key, value] : *fetched_) active_[key] = value;
  // Consumes the fetch, so a second activation returns false until another fetch succeeds.
  fetched_.reset();
  return true;
}

ConfigValue ScriptedRemoteConfigService::GetValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::Remote};
  if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ValueSource::Default};
  return {};
}

}  // namespace wc::sdk
