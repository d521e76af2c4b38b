#include "sdk/remote_config/web/FetchHttpTransport.h"

#include <emscripten/em_js.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// Whether the browser followed a redirect for this request. The browser follows them on its own and turns a
// POST answered 301, 302 or 303 into a bodyless GET; the request's object still knows where it ended.
EM_JS(int, wc_fetch_was_redirected, (unsigned id), {
  if (typeof Fetch === 'undefined' || !Fetch.xhrs) return 0;
  var xhr = Fetch.xhrs[id - 1];
  if (!xhr || !xhr.responseURL || !xhr.url_) return 0;
  try {
    return xhr.responseURL !== new URL(xhr.url_, self.location.href).href ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

namespace wc::sdk {
namespace {

// Everything the browser reads from our memory while the request is under way.
struct Transfer {
  HttpRequest request;
  std::function<void(HttpResponse)> done;
  std::vector<const char*> headerPointers;  // name, value, ..., null
};

std::string RetryAfterOf(emscripten_fetch_t* fetch) {
  std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return {};
  std::string headers(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
  headers.resize(length);
  constexpr std::string_view kName = "retry-after:";
  std::size_t start = 0;
  while (start < headers.size()) {
    std::size_t end = headers.find('\n', start);
    if (end == std::string::npos) end = headers.size();
    std::string line = headers.substr(start, end - start);
    start = end + 1;
    if (line.size() <= kName.size()) continue;
    std::string head = line.substr(0, kName.size());
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    if (head != kName) continue;
    std::string_view value(line);
    value.remove_prefix(kName.size());
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
    return std::string(value.substr(0, 128));
  }
  return {};
}

void Finish(emscripten_fetch_t* fetch, bool transferred) {
  std::unique_ptr<Transfer> transfer(static_cast<Transfer*>(fetch->userData));
  HttpResponse response;
  const HttpRequest& request = transfer->request;
  if (request.cancel && request.cancel->load()) {
    response.error = "canceled";
  } else if (fetch->status == 0) {
    // The browser tells a page no more than this about a refused address, a CORS refusal or a timeout.
    response.error = transferred ? "no answer" : "the request failed (unreachable, refused by the browser, or timed out)";
  } else if (static_cast<std::size_t>(fetch->numBytes) > request.maxResponseBytes) {
    response.error = "the answer is larger than " + std::to_string(request.maxResponseBytes) + " bytes";
  } else if (request.method == "POST" && wc_fetch_was_redirected(fetch->id)) {
    // The answer may come from a GET that carried nothing: only an answer to the request with the body counts.
    response.error = "the upload was redirected, and the browser may not have sent its body on";
  } else {
    response.status = fetch->status;
    if (fetch->data && fetch->numBytes > 0) response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    response.retryAfter = RetryAfterOf(fetch);
  }
  emscripten_fetch_close(fetch);
  if (transfer->done) transfer->done(std::move(response));
}

void OnSuccess(emscripten_fetch_t* fetch) { Finish(fetch, true); }
// Called for answers outside 200-299 too: those carry their status.
void OnError(emscripten_fetch_t* fetch) { Finish(fetch, false); }

}  // namespace

void SendHttpRequestAsync(HttpRequest request, std::function<void(HttpResponse)> done) {
  if (!IsValidHttpUrl(request.url)) {
    HttpResponse response;
    response.error = kInvalidAddressError;
    done(std::move(response));
    return;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  for (const auto& [name, value] : transfer->request.headers) {
    transfer->headerPointers.push_back(name.c_str());
    transfer->headerPointers.push_back(value.c_str());
  }
  transfer->headerPointers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const std::string method = transfer->request.method == "POST" ? "POST" : "GET";
  std::strncpy(attr.requestMethod, method.c_str(), sizeof(attr.requestMethod) - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs =
      static_cast<unsigned long>(std::clamp(transfer->request.timeoutSeconds, 0.001, 3600.0) * 1000.0);
  attr.requestHeaders = transfer->headerPointers.data();
  if (method == "POST") {
    attr.requestData = transfer->request.body.data();
    attr.requestDataSize = transfer->request.body.size();
  }
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  attr.userData = transfer.get();
  const std::string url = transfer->request.url;
  // From here the browser owns the transfer until one of the callbacks hands it back.
  Transfer* started = transfer.release();
  if (!emscripten_fetch(&attr, url.c_str())) {
    std::unique_ptr<Transfer> back(started);
    HttpResponse response;
    response.error = "the browser could not start the request";
    if (back->done) back->done(std::move(response));
  }
}

}  // namespace wc::sdk
