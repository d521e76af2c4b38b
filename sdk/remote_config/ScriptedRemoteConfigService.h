#pragma once
// A remote configuration service for tests: each answer is scripted, every call is recorded, and the
// continuations run on a real worker thread, as with the real service. WaitIdle() lets a test wait for them.
#include <chrono>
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

  // Records
  int CheckStarts() const;             // successful starts
  std::vector<double> CheckAttemptTimes() const;  // game time of every attempt, failed or not
  std::vector<std::vector<std::pair<std::string, ConfigDefault>>> DefaultsRegistered() const;
  std::vector<std::chrono::seconds> Fetches() const;
  int Activations() const;

  // Blocks until every continuation posted so far has run.
  void WaitIdle();

  Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
  void SetDefaults(const std::vector<std::pair<std::string, ConfigDefault>>& defaults) override;
  Task<> FetchAsync(std::chrono::seconds cacheExpiration) override;
  ConfigInfo Info() const override;
  bool ActivateFetched() override;
  ConfigValue GetValue(const std::string& key) const override;

 private:
  std::shared_ptr<WorkQueue> worker_;
  mutable std::mutex mutex_;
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
