#pragma once
// A remote configuration service for tests: each answer is scripted and every call is recorded. A task ends
// inside the call that starts it, unless answers are held (a network that has not answered yet); as with the
// real service, its continuations run on the main thread from the next drain of the main-thread queue.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/remote_config/RemoteConfigService.h"

namespace wc::sdk {

class ScriptedRemoteConfigService final : public RemoteConfigService {
 public:
  enum class FetchOutcome { Success, Error, Throttled, Pending, Canceled };
  struct FetchScript {
    FetchOutcome outcome = FetchOutcome::Success;
    std::map<std::string, std::string> entries;             // what a successful fetch brings
    std::chrono::system_clock::time_point throttledEnd{};  // for Throttled
  };

  ScriptedRemoteConfigService();
  ~ScriptedRemoteConfigService() override;

  // Scripting
  void FailNextCheckStarts(int count);        // the next `count` checks throw when started
  void SetDependencyStatus(DependencyStatus status);
  void FaultDependencyCheck(bool fault);      // the check ends faulted, without a status
  void SetNextFetch(FetchScript script);      // used by every later fetch until changed
  void SetActivatedValue(const std::string& key, const std::string& text);
  // While held, checks and fetches stay under way; ReleaseAnswers ends them, in the order they were started.
  void HoldAnswers();
  void ReleaseAnswers();

  // Records
  int CheckStarts() const;             // successful starts
  std::vector<double> CheckAttemptTimes() const;  // game time of every attempt, failed or not
  std::vector<std::vector<std::pair<std::string, ConfigDefault>>> DefaultsRegistered() const;
  std::vector<std::chrono::seconds> Fetches() const;
  int Activations() const;

  Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
  void SetDefaults(const std::vector<std::pair<std::string, ConfigDefault>>& defaults) override;
  Task<> FetchAsync(std::chrono::seconds cacheExpiration) override;
  ConfigInfo Info() const override;
  bool ActivateFetched() override;
  ConfigValue GetValue(const std::string& key) const override;

 private:
  void AnswerCheckLocked(TaskCompletionSource<DependencyStatus>& source);
  void AnswerFetchLocked(TaskCompletionSource<>& source);

  mutable std::mutex mutex_;
  bool holding_ = false;
  std::vector<std::function<void()>> held_;
  int failStarts_ = 0;
  DependencyStatus status_ = DependencyStatus::Available;
  bool faultCheck_ = false;
  FetchScript next_;
  std::map<std::string, std::string> defaults_;
  std::map<std::string, std::string> active_;
  std::optional<std::map<std::string, std::string>> fetched_;
  ConfigInfo info_;
  int checkStarts_ = 0;
  std::vector<double> attemptTimes_;
  std::vector<std::vector<std::pair<std::string, ConfigDefault>>> defaultsCalls_;
  std::vector<std::chrono::seconds> fetches_;
  int activations_ = 0;
};

}  // namespace wc::sdk
