#pragma once
// The real remote configuration service: fetches {"entries": {...}} over HTTP(S), or serves the bundled
// document when no address is set, and keeps the activated values in the data folder for the next run.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/ClockHold.h"
#include "sdk/remote_config/HttpClient.h"
#include "sdk/remote_config/RemoteConfigService.h"

namespace wc::sdk {

struct HttpRemoteConfigOptions {
  std::string url;  // empty: serve `bundledDocument`
  double timeoutSeconds = 10;
  std::chrono::seconds minimumFetchInterval{43200};
  std::filesystem::path dataDir;          // holds remote_config.json
  std::filesystem::path bundledDocument;  // assets/config/remote_config.json
  // Headless runs: each check and fetch holds the virtual clock until its continuations have been handed on
  // (at most the timeout), so the game sees the answer at the same game time in every run. None elsewhere.
  std::shared_ptr<ClockHold> clockHold;
  // Null: the platform's client, made when there is an address.
  std::shared_ptr<HttpClient> http;
  // The wall clock fetch times and throttles are measured on; tests set it anywhere, 1969 included.
  std::function<std::chrono::system_clock::time_point()> clock = [] { return std::chrono::system_clock::now(); };
};

std::shared_ptr<RemoteConfigService> CreateHttpRemoteConfigService(HttpRemoteConfigOptions options);

// From the remote_config.* settings and the bundled document under the asset folder.
std::shared_ptr<RemoteConfigService> CreateRealRemoteConfigService(const Settings& settings,
                                                                   const std::filesystem::path& dataDir,
                                                                   std::shared_ptr<ClockHold> clockHold = nullptr);

}  // namespace wc::sdk
