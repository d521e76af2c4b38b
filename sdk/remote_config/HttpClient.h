#pragma once
// Plain HTTP(S) requests for the service stand-ins: certificate checks on, http and https only, a bounded
// answer, a timeout and a cancel flag. Blocking; call it from a worker thread.
#include <atomic>
#include <cstddef>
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
  // Set from another thread to abort a request under way.
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
  // 0 when no answer arrived (unreachable host, timeout, malformed address, cancel); `error` says why.
  long status = 0;
  std::string body;
  std::string retryAfter;  // the Retry-After header, if any
  std::string error;
  bool Ok() const { return status >= 200 && status < 300; }
};

HttpResponse SendHttpRequest(const HttpRequest& request);

// True for an absolute http:// or https:// address with a host.
bool IsValidHttpUrl(const std::string& url);

}  // namespace wc::sdk
