#pragma once
// HTTP(S) requests for the service stand-ins, asynchronous at the interface: Send never waits, and the answer
// comes to a completion on the main thread, through the main-thread queue. Every implementation keeps the same
// rules: certificate checks on, http and https only (redirects too, at most three), a bounded answer, a timeout
// and a cancel flag.
//
// The platform's client is made by CreatePlatformHttpClient: on the desktop, libcurl's blocking transfer on a
// threaded work queue (CurlHttpClient.cpp); a build for the browser links its own CreatePlatformHttpClient over
// the browser's fetch() instead. Callers take an HttpClient and never know which.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wc::sdk {

struct HttpRequest {
  std::string url;
  std::string method = "GET";  // GET or POST
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  double timeoutSeconds = 10;
  // An answer longer than this fails the request instead of filling memory.
  std::size_t maxResponseBytes = 1 << 20;
  // Set by the requester, from any thread, to abort a request under way; shared, so the request may outlive
  // the requester.
  std::shared_ptr<const std::atomic<bool>> cancel;
};

struct HttpResponse {
  // 0 when no answer arrived (unreachable host, timeout, malformed address, cancel); `error` says why.
  long status = 0;
  std::string body;
  std::string retryAfter;  // the Retry-After header, if any
  std::string error;
  bool Ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
 public:
  using Completion = std::function<void(HttpResponse)>;
  virtual ~HttpClient() = default;

  // Starts `request` and returns at once. `done` runs later on the main thread with the answer (an address
  // that IsValidHttpUrl refuses fails without a transfer), never inside Send. A completion must itself check
  // that what it uses is still there. Safe from any thread.
  virtual void Send(HttpRequest request, Completion done) = 0;
};

// The client of the platform the game was built for.
std::shared_ptr<HttpClient> CreatePlatformHttpClient();

// True for an absolute http:// or https:// address with a host.
bool IsValidHttpUrl(const std::string& url);

inline constexpr const char* kInvalidAddressError = "the address is not a valid http or https address";

}  // namespace wc::sdk
