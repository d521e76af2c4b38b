/*
 * Plays a remote configuration backend from scripted state, with one mutex guarding all of it. A
 * check or fetch is recorded, then answered at once or queued in held_ until ReleaseAnswers. A
 * successful fetch only fills fetched_; ActivateFetched moves those entries into active_, where
 * GetValue looks before it tries defaults_. The functions ending in Locked expect the caller to
 * hold the mutex already.
 */
#include "tests/support/sdk/remote_config/ScriptedRemoteConfigService.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"

namespace wc::sdk {

ScriptedRemoteConfigService::ScriptedRemoteConfigService() = default;

ScriptedRemoteConfigService::~ScriptedRemoteConfigService() = default;

void ScriptedRemoteConfigService::HoldAnswers() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void ScriptedRemoteConfigService::ReleaseAnswers() {
  std::lock_guard lock(mutex_);
  holding_ = false;
  // Runs with the mutex held, which is why the answers never lock it themselves: std::mutex is not
  // recursive. Each answer reads the script as it stands now, not as it was when the call started.
  for (auto& answer : held_) answer();
  held_.clear();
}

void ScriptedRemoteConfigService::FailNextCheckStarts(int count) {
  std::lock_guard lock(mutex_);
  // Replaces any count left over. With 2, the first two checks throw and the third starts, giving
  // three attempt times but one check start.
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
void ScriptedRemoteConfigService::SetActivatedValue(const std::string& key, const std::string& text) {
  std::lock_guard lock(mutex_);
  // Skips fetching and activation: the value reads as Remote at once and Activations() stays the
  // same.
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

Task<DependencyStatus> ScriptedRemoteConfigService::CheckAndFixDependenciesAsync() {
  std::lock_guard lock(mutex_);
  // Recorded before the scripted failure so that failed attempts count too; the time is 0.0 when
  // the current context has no Engine.
  attemptTimes_.push_back(Context::HasInCurrent<Engine>() ? Context::Current().Get<Engine>().time() : 0.0);
  if (failStarts_ > 0) {
    --failStarts_;
    // Thrown from the call itself, so the caller gets no task, even while answers are held.
    throw TaskError("the dependency check could not be started");
  }
  ++checkStarts_;
  TaskCompletionSource<DependencyStatus> source;
  if (holding_) {
    // The copied source completes the task returned below; mutable lets the answer take it by
    // non-const reference.
    held_.push_back([this, source]() mutable { AnswerCheckLocked(source); });
  } else {
    AnswerCheckLocked(source);
  }
  return source.GetTask();
}

void ScriptedRemoteConfigService::AnswerCheckLocked(TaskCompletionSource<DependencyStatus>& source) {
  if (faultCheck_) {
    source.SetException("the dependency check failed");
  } else {
    source.SetResult(status_);
  }
}

void ScriptedRemoteConfigService::SetDefaults(const std::vector<std::pair<std::string, ConfigDefault>>& defaults) {
  std::lock_guard lock(mutex_);
  defaultsCalls_.push_back(defaults);
  // Each registration replaces the last: registering a, then b, leaves only b.
  defaults_.clear();
  for (auto& [key, value] : defaults) defaults_[key] = ConfigDefaultText(value);
}

Task<> ScriptedRemoteConfigService::FetchAsync(std::chrono::seconds cacheExpiration) {
  std::lock_guard lock(mutex_);
  // The expiration is only recorded; it never makes a fetch be skipped.
  fetches_.push_back(cacheExpiration);
  TaskCompletionSource<> source;
  if (holding_) {
    info_.lastFetchStatus = LastFetchStatus::Pending;
    held_.push_back([this, source]() mutable { AnswerFetchLocked(source); });
  } else {
    AnswerFetchLocked(source);
  }
  return source.GetTask();
}

void ScriptedRemoteConfigService::AnswerFetchLocked(TaskCompletionSource<>& source) {
  switch (next_.outcome) {
    case FetchOutcome::Success:
      // Copied, since later fetches reuse the script. It replaces an earlier result that was never
      // activated.
      fetched_ = next_.entries;
      info_.lastFetchStatus = LastFetchStatus::Success;
      info_.lastFetchFailureReason = FetchFailureReason::Invalid;
      info_.fetchTime = std::chrono::system_clock::now();
      source.SetResult();
      break;
    case FetchOutcome::Error:
      // A failure leaves fetched_ and fetchTime alone, so an earlier success can still be
      // activated.
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Error;
      source.SetException("scripted fetch error");
      break;
    case FetchOutcome::Throttled:
      info_.lastFetchStatus = LastFetchStatus::Failure;
      info_.lastFetchFailureReason = FetchFailureReason::Throttled;
      info_.throttledEndTime = next_.throttledEnd;
      source.SetException("scripted throttle");
      break;
    case FetchOutcome::Pending:
      // The task ends normally here though the status stays Pending and no entries arrive.
      info_.lastFetchStatus = LastFetchStatus::Pending;
      source.SetResult();
      break;
    case FetchOutcome::Canceled:
      info_.lastFetchStatus = LastFetchStatus::Failure;
      // Info() shows the same as for Error; only the task's end tells a cancel apart.
      info_.lastFetchFailureReason = FetchFailureReason::Error;
      source.SetCanceled();
      break;
  }
}

ConfigInfo ScriptedRemoteConfigService::Info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

bool ScriptedRemoteConfigService::ActivateFetched() {
  std::lock_guard lock(mutex_);
  // Counts every call, including those that find nothing to activate.
  ++activations_;
  if (!fetched_) return false;
  // Merges rather than replaces: active a=1, b=2 with fetched b=3 gives a=1, b=3.
  for (auto& [key, value] : *fetched_) active_[key] = value;
  // A second call returns false until another fetch succeeds. A fetch with no entries still
  // activates once.
  fetched_.reset();
  return true;
}

ConfigValue ScriptedRemoteConfigService::GetValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::Remote};
  if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ValueSource::Default};
  // A key found in neither map gives a default-constructed value.
  return {};
}

}  // namespace wc::sdk
