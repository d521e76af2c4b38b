/*
 * Fetches a document of configuration values, over HTTP or from a bundled file when no address is
 * set, and serves them by key ahead of the defaults. A fetch starts on the worker queue; an HTTP
 * answer arrives on the main thread and is posted back to the worker to be parsed. The parsed
 * values wait in fetched_ and change nothing for readers until ActivateFetched moves them to
 * active_ and saves them to a cache file, which the next run loads at construction.
 */
#include "sdk/remote_config/HttpRemoteConfigService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "engine/core/Assets.h"
#include "engine/core/DurableFile.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/WorkQueue.h"
#include "sdk/remote_config/HttpClient.h"
#include "sdk/remote_config/RemoteConfigDocument.h"

namespace wc::sdk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

constexpr std::size_t kLargestDocument = 1 << 20;
// How long a throttled answer without a usable Retry-After keeps fetches away.
constexpr std::chrono::seconds kDefaultThrottle{60};
constexpr const char* kCacheFile = "remote_config.json";
// A hold outlasts the request's own timeout by this much (reading and parsing the answer).
constexpr double kHoldMargin = 1.0;

// The size is checked before the text is allocated, so a file over 1048576 bytes is never read.
// Comparing gcount with that size catches a file that shrank or failed in between. On failure
// `error` holds only the reason; callers put the name of the file in front of it.
std::optional<std::string> ReadSmallFile(const fs::path& path, std::string& error) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  if (size > kLargestDocument) {
    error = "larger than " + std::to_string(kLargestDocument) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) {
    error = "could not be read whole";
    return std::nullopt;
  }
  return text;
}

class HttpRemoteConfigService final : public RemoteConfigService {
 public:
  explicit HttpRemoteConfigService(HttpRemoteConfigOptions options)
      : options_(std::move(options)), worker_(std::make_shared<WorkQueue>("remote config")) {
    // A client given in the options wins. With neither a client nor an address http_ stays null,
    // which holds because Fetch takes the bundled document and returns before it reaches Send.
    http_ = options_.http || options_.url.empty() ? options_.http : CreatePlatformHttpClient();
    LoadCache();
  }
  // On the main thread, where answers arrive: an answer that comes later finds the service gone.
  ~HttpRemoteConfigService() override {
    // Answers still to come are disowned first, then the cancel flag aborts a transfer under way.
    // The worker is shut down while the members still exist, because its jobs use them through a
    // bare `this`.
    alive_.reset();
    *cancel_ = true;
    worker_->Shutdown();
  }

  Task<DependencyStatus> CheckAndFixDependenciesAsync() override {
    TaskCompletionSource<DependencyStatus> source;
    // Hold() is evaluated here, in the capture, so the clock is already held while the job waits
    // its turn in the queue.
    worker_->Post([this, source, hold = Hold()]() mutable {
      source.SetResult(CheckDependencies());
      Release(hold);
    });
    return source.GetTask();
  }

  void SetDefaults(const std::vector<std::pair<std::string, ConfigDefault>>& defaults) override {
    // The new set replaces the old one whole, and a key given twice keeps its last value. It is
    // built before locking, so readers wait only for the move.
    ConfigEntries next;
    for (auto& [key, value] : defaults) next[key] = ConfigDefaultText(value);
    std::lock_guard lock(mutex_);
    defaults_ = std::move(next);
  }

  Task<> FetchAsync(std::chrono::seconds cacheExpiration) override {
    TaskCompletionSource<> source;
    {
      std::lock_guard lock(mutex_);
      // Set before the job is posted, so Info() reports Pending as soon as this call returns;
      // setting it afterwards could overwrite the outcome of a quick job.
      info_.lastFetchStatus = LastFetchStatus::Pending;
    }
    worker_->Post(
        [this, source, cacheExpiration, hold = Hold()]() mutable { Fetch(source, cacheExpiration, hold); });
    return source.GetTask();
  }

  ConfigInfo Info() const override {
    std::lock_guard lock(mutex_);
    return info_;
  }

  bool ActivateFetched() override {
    ConfigEntries active;
    Clock::time_point fetchTime;
    {
      std::lock_guard lock(mutex_);
      // Nothing was fetched since the last activation, so the active values and the cache file
      // stay as they are.
      if (!fetched_) return false;
      // The whole set is replaced: a key missing from the new document falls back to its default,
      // even if the old one had it. The copy taken below lets the file be written without the
      // lock, so readers do not wait for the disk.
      active_ = std::move(*fetched_);
      fetched_.reset();
      active = active_;
      fetchTime = info_.fetchTime;
    }
    SaveCache(active, fetchTime);
    return true;
  }

  ConfigValue GetValue(const std::string& key) const override {
    std::lock_guard lock(mutex_);
    if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ValueSource::Default};
    return {};
  }

 private:
  // Shared, so that the jobs carrying it stay copyable.
  using HoldToken = std::shared_ptr<ClockHold::Token>;
  // Gives null when there is no clock to hold, which Release accepts. The limit is the timeout
  // plus the margin: a timeout of 10 seconds holds the clock for at most 11.
  HoldToken Hold() {
    if (!options_.clockHold) return nullptr;
    auto longest = std::chrono::duration_cast<ClockHold::Clock::duration>(
        std::chrono::duration<double>(options_.timeoutSeconds + kHoldMargin));
    return std::make_shared<ClockHold::Token>(options_.clockHold->Acquire(longest));
  }
  // After the task has ended: its continuations are then in the main-thread queue, where the next frame finds
  // them.
  static void Release(const HoldToken& hold) {
    if (hold) hold->Release();
  }

  DependencyStatus CheckDependencies() {
    // With an address set, only its form is checked here, not whether the server can be reached;
    // the bundled document matters only without one.
    if (!options_.url.empty() && !IsValidHttpUrl(options_.url)) {
      Log::Error("Remote configuration address is not a valid http or https address");
      return DependencyStatus::UnavailableInvalid;
    }
    if (options_.url.empty() && !fs::exists(options_.bundledDocument)) {
      Log::Error("Bundled remote configuration is missing: " + options_.bundledDocument.string());
      return DependencyStatus::UnavailableMissing;
    }
    std::error_code ec;
    fs::create_directories(options_.dataDir, ec);
    fs::path probe = options_.dataDir / ".remote_config.probe";
    {
      std::ofstream out(probe, std::ios::trunc);
      // The flush forces the buffered bytes out, so a write that fails shows here and not
      // unnoticed at closing. The inner scope closes the file before it is removed.
      if (ec || !out || !(out << "ok") || !out.flush()) {
        Log::Error("Remote configuration cache folder is not writable: " + options_.dataDir.string());
        return DependencyStatus::UnavailablePermission;
      }
    }
    fs::remove(probe, ec);
    return DependencyStatus::Available;
  }

  // On the worker. The task ends here, or once the server's answer has come back to the main thread and been
  // read on the worker (TakeAnswer); the hold goes with it.
  void Fetch(TaskCompletionSource<>& source, std::chrono::seconds cacheExpiration, const HoldToken& hold) {
    auto now = options_.clock();
    {
      std::lock_guard lock(mutex_);
      // A zero expiration always asks the server; any other never asks more often than the minimum interval.
      auto expiration = cacheExpiration.count() > 0 ? std::max(cacheExpiration, options_.minimumFetchInterval)
                                                    : std::chrono::seconds(0);
      // With a cacheExpiration of 60 seconds and a minimum interval of 3600, a document fetched 10
      // minutes ago is still fresh. A fetchTime at the epoch means that nothing was ever fetched.
      bool fresh = expiration.count() > 0 && info_.fetchTime != Clock::time_point{} &&
                   now < info_.fetchTime + expiration;
      if (fresh) {
        // This counts as a success although no document was read; fetched_ is left alone, so a set
        // still waiting there can be activated.
        info_.lastFetchStatus = LastFetchStatus::Success;
        info_.lastFetchFailureReason = FetchFailureReason::Invalid;
        source.SetResult();
        return Release(hold);
      }
      // A zero expiration skips the freshness test above but not this one: until the throttle
      // ends, no request is sent.
      if (info_.throttledEndTime && now < *info_.throttledEndTime) {
        FailLocked(FetchFailureReason::Throttled);
        source.SetException("fetches are throttled");
        return Release(hold);
      }
    }

    if (options_.url.empty()) {
      std::string error;
      auto document = ReadSmallFile(options_.bundledDocument, error);
      if (!document) {
        Fail(source, FetchFailureReason::Error, "the bundled document " + error);
      } else {
        TakeDocument(source, *document);
      }
      return Release(hold);
    }
    HttpRequest request;
    request.url = options_.url;
    request.timeoutSeconds = options_.timeoutSeconds;
    request.maxResponseBytes = kLargestDocument;
    request.cancel = cancel_;
    http_->Send(std::move(request), [this, alive = std::weak_ptr<void>(alive_), source,
                                    hold](HttpResponse response) mutable {
      // Completions and the destructor both run on the main thread, so a service found alive here
      // cannot go away before the job is posted.
      if (alive.expired()) return;
      worker_->Post([this, source, hold, response = std::move(response)]() mutable {
        TakeAnswer(source, std::move(response));
        Release(hold);
      });
    });
  }

  // The throttled answer is handled first because it also sets the time before which Fetch refuses
  // to ask again. If Retry-After is missing or cannot be parsed, that is 60 seconds from now.
  void TakeAnswer(TaskCompletionSource<>& source, HttpResponse response) {
    if (response.status == 429) {
      auto end = ParseRetryAfter(response.retryAfter, options_.clock()).value_or(options_.clock() + kDefaultThrottle);
      std::lock_guard lock(mutex_);
      info_.throttledEndTime = end;
      FailLocked(FetchFailureReason::Throttled);
      source.SetException("the server throttled the fetch");
      return;
    }
    if (response.status == 0) return Fail(source, FetchFailureReason::Error, response.error);
    if (!response.Ok()) {
      return Fail(source, FetchFailureReason::Error, "the server answered HTTP " + std::to_string(response.status));
    }
    TakeDocument(source, response.body);
  }

  // Both sources end here. A document that fails to parse leaves fetched_ and fetchTime untouched,
  // so a set fetched earlier can still be activated; a good one replaces a set that was not
  // activated yet.
  void TakeDocument(TaskCompletionSource<>& source, const std::string& text) {
    std::string error;
    std::string skipped;
    auto entries = ParseRemoteConfigDocument(text, error, &skipped);
    if (!entries) return Fail(source, FetchFailureReason::Error, error);
    if (!skipped.empty()) Log::Warning("Remote configuration entries that are not values were skipped: " + skipped);
    {
      std::lock_guard lock(mutex_);
      fetched_ = std::move(*entries);
      info_.lastFetchStatus = LastFetchStatus::Success;
      info_.lastFetchFailureReason = FetchFailureReason::Invalid;
      info_.fetchTime = options_.clock();
    }
    // The task completes only after the state is stored, so whoever continues from it can activate
    // the new values at once.
    source.SetResult();
  }

  void Fail(TaskCompletionSource<>& source, FetchFailureReason reason, const std::string& why) {
    Log::Warning("Remote configuration fetch failed: " + why);
    {
      std::lock_guard lock(mutex_);
      FailLocked(reason);
    }
    source.SetException(why);
  }
  // The caller must hold mutex_. Fail locks it itself, and since the mutex is not recursive, code
  // already inside the lock has to call this instead.
  void FailLocked(FetchFailureReason reason) {
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = reason;
  }

  fs::path CachePath() const { return options_.dataDir / kCacheFile; }

  // The activated values of the last run; a damaged file is set aside, so nothing in it is lost.
  void LoadCache() {
    // Called from the constructor, before any job is posted, so the members are set without the
    // lock.
    fs::path path = CachePath();
    std::error_code ec;
    if (options_.dataDir.empty() || !fs::exists(path, ec)) return;
    std::string error;
    auto text = ReadSmallFile(path, error);
    std::optional<ConfigEntries> entries;
    if (text) entries = ParseRemoteConfigDocument(*text, error);
    if (!entries) {
      // A name of its own, so that a file kept from an earlier run is never replaced.
      fs::path aside = path;
      aside += ".unreadable";
      // symlink_status looks at the link itself, so a dangling link also counts as a name in use.
      // The names tried end in .unreadable, then .unreadable-2, .unreadable-3 and so on.
      for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = path;
        aside += ".unreadable-" + std::to_string(n);
      }
      fs::rename(path, aside, ec);
      Log::Warning("Remote configuration cache " + path.string() + " is unreadable (" + error +
                   "); starting from the defaults, the file was kept as " + aside.filename().string());
      return;
    }
    active_ = std::move(*entries);
    // The time of the fetch those values came from, so the minimum interval holds across runs.
    auto document = nlohmann::json::parse(*text, nullptr, false);
    // The parse above does not throw; a failure gives a value that is not an object. Without a
    // positive whole number here the cached values are still used, but fetchTime stays at the
    // epoch and the next fetch is not held back as fresh.
    if (document.is_object() && document.contains("fetch_time") && document["fetch_time"].is_number_integer()) {
      auto seconds = document["fetch_time"].get<std::int64_t>();
      if (seconds > 0) info_.fetchTime = Clock::time_point(std::chrono::seconds(seconds));
    }
  }

  void SaveCache(const ConfigEntries& active, Clock::time_point fetchTime) {
    std::error_code ec;
    fs::create_directories(options_.dataDir, ec);
    fs::path path = CachePath();
    nlohmann::json document = nlohmann::json::parse(WriteRemoteConfigDocument(active));
    document["fetch_time"] = std::chrono::duration_cast<std::chrono::seconds>(fetchTime.time_since_epoch()).count();
    std::string error;
    // The replace handler substitutes bytes that are not valid UTF-8, where dump would otherwise
    // throw. A failed save is only logged: the values are already active for this run.
    if (!WriteFileDurably(path, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), error)) {
      Log::Warning("Could not save the remote configuration to " + path.string() + ": " + error);
    }
  }

  const HttpRemoteConfigOptions options_;
  std::shared_ptr<WorkQueue> worker_;
  std::shared_ptr<HttpClient> http_;
  // Shared with each request, which may outlive the service and still has to read the flag.
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  // The value means nothing; completions watch its lifetime through a weak pointer.
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
  // Guards the members below, which both the worker and callers use; options_ is const and is read
  // without it.
  mutable std::mutex mutex_;
  ConfigEntries defaults_;
  ConfigEntries active_;
  std::optional<ConfigEntries> fetched_;
  ConfigInfo info_;
};

}  // namespace

std::shared_ptr<RemoteConfigService> CreateHttpRemoteConfigService(HttpRemoteConfigOptions options) {
  return std::make_shared<HttpRemoteConfigService>(std::move(options));
}

std::shared_ptr<RemoteConfigService> CreateRealRemoteConfigService(const Settings& settings,
                                                                   const std::filesystem::path& dataDir,
                                                                   std::shared_ptr<ClockHold> clockHold) {
  HttpRemoteConfigOptions options;
  options.url = settings.GetString("remote_config.url");
  options.timeoutSeconds = settings.GetDouble("remote_config.timeout_seconds");
  options.minimumFetchInterval = std::chrono::seconds(settings.GetInt("remote_config.minimum_fetch_interval_seconds"));
  options.dataDir = dataDir;
  options.bundledDocument = Assets::Path("config/remote_config.json");
  options.clockHold = std::move(clockHold);
  return CreateHttpRemoteConfigService(std::move(options));
}

}  // namespace wc::sdk
