#pragma once
// The remote configuration service the game tunes itself from: a dependency check, registered defaults,
// fetch, last-fetch information, activation and typed reads. The service works on its own work queue; the
// continuations of its tasks run on the main thread. The app installs the service in use in the
// context.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sdk/remote_config/Task.h"

namespace wc {
class Settings;
}

namespace wc::sdk {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Pending };
// Invalid means the last fetch has not failed.
enum class FetchFailureReason { Invalid, Throttled, Error };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Success;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  // Until when the server refuses fetches; nothing when it never did (no throttle is no deadline, whatever
  // the clock says: a clock set before 1970 is not "throttled until 1970").
  std::optional<std::chrono::system_clock::time_point> throttledEndTime;
  // When the last successful fetch arrived; the epoch before the first one.
  std::chrono::system_clock::time_point fetchTime{};
};

enum class ValueSource { Static, Default, Remote };

// One value as the service holds it: text, read in the type the caller wants.
class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

  const std::string& StringValue() const { return text_; }
  // The text as a decimal number; 0 for a text that is not one.
  double DoubleValue() const;
  // "1", "true", "t", "yes", "y", "on" (any case) are true; everything else is false.
  bool BooleanValue() const;
  ValueSource Source() const { return source_; }

 private:
  std::string text_;
  ValueSource source_ = ValueSource::Static;
};

// A registered default: an integer, a float, a boolean or a text.
using ConfigDefault = std::variant<std::int64_t, double, bool, std::string>;
// The text a default is stored as: "3", "30", "true", or the text itself.
std::string ConfigDefaultText(const ConfigDefault& value);

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  // Ends with the dependency status. Throws TaskError when the check cannot be started.
  virtual Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
  // Entries in the caller's order; a later entry for the same key wins. Replaces earlier defaults.
  virtual void SetDefaults(const std::vector<std::pair<std::string, ConfigDefault>>& defaults) = 0;
  // Asks the server unless the last successful fetch is younger than `cacheExpiration`. The task faults
  // on failure or throttling; Info() then says why.
  virtual Task<> FetchAsync(std::chrono::seconds cacheExpiration) = 0;
  virtual ConfigInfo Info() const = 0;
  // Makes the last fetched values the ones read; false when nothing new was fetched.
  virtual bool ActivateFetched() = 0;
  // The activated value, else the registered default, else an empty static value.
  virtual ConfigValue GetValue(const std::string& key) const = 0;

  // The service the game uses; empty until the app or a test installs one. Main thread.
};

// Declares the remote_config.* settings.
void DefineRemoteConfigSettings(Settings& settings);

}  // namespace wc::sdk
