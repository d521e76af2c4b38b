// The HTTP transfer through libcurl, built as the wc_http_curl module. It reports everything through the
// response; nothing here may use the game's own globals (logging, settings), which live outside the module.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "sdk/remote_config/HttpTransport.h"

namespace wc::sdk {
namespace {

// Simultaneous first sends wait here until the one initialization has finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state the callbacks share; it lives on Send's stack, which is enough because they run only
// inside curl_easy_perform.
struct Transfer {
  const HttpRequest* request;
  HttpResponse* response;
  bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // Tested before appending, so the body never passes the limit: with 90 bytes held and a limit of
  // 100, a chunk of 10 fits and one of 20 is refused whole.
  if (t->response->body.size() + bytes > t->request->maxResponseBytes) {
    // curl reports the abort as a plain write error; this flag lets Send name the real cause.
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->response->body.append(data, bytes);
  return bytes;
}

// curl passes one complete header line per call, without a terminating null. Every line must
// return its full size, since any other count aborts the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  std::string_view line(data, bytes);
  constexpr std::string_view kName = "retry-after:";
  // Header names match in any case. "Retry-After: 120\r\n" has 18 bytes: the first 12 match kName,
  // and trimming the rest leaves "120".
  if (line.size() > kName.size()) {
    std::string head(line.substr(0, kName.size()));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    if (head == kName) {
      std::string_view value = line.substr(kName.size());
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
      while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
      t->response->retryAfter.assign(value.substr(0, 128));
    }
  }
  return bytes;
}

// A nonzero return makes curl_easy_perform fail with CURLE_ABORTED_BY_CALLBACK, which Send reports
// as "canceled". A request without a cancel flag runs to its end.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->request->cancel && t->request->cancel->load() ? 1 : 0;
}

void Send(const HttpRequest& request, HttpResponse& response) {
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "could not start an HTTP transfer";
    return;
  }
  Transfer transfer{&request, &response};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  // curl copies each string, so the temporary may go at once; the list itself must last until the
  // transfer is over.
  for (auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for timeouts, which is unsafe with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Clamping keeps the value between 1 and 3600000 ms: 2.5 seconds gives 2500, and 0 gives 1,
  // because curl reads 0 as no limit at all.
  long timeoutMs = static_cast<long>(std::clamp(request.timeoutSeconds, 0.001, 3600.0) * 1000.0);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // Without this curl never calls OnProgress, and the cancel flag would go unnoticed.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (request.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so the request must outlive the transfer. The
    // explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // A redirected upload is posted again, body and all, to the new address: left to itself curl turns the
    // POST into a bodyless GET on a 301, 302 or 303, and that GET's 2xx would pass for the upload's.
    curl_easy_setopt(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  }

  CURLcode code = curl_easy_perform(curl);
  // An HTTP error such as 404 or 503 also counts as CURLE_OK here and keeps its status and body.
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  } else {
    // Status 0 marks a request without a usable answer; a partly received body is dropped with it.
    response.status = 0;
    response.body.clear();
    if (transfer.tooLarge) {
      response.error = "the answer is larger than " + std::to_string(request.maxResponseBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
      response.error = "canceled";
    } else {
      // The buffer starts zeroed, so an empty one means curl wrote no details and the code's
      // general text serves.
      response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

}  // namespace
}  // namespace wc::sdk

extern "C" __attribute__((visibility("default"))) void wc_send_http_request(const wc::sdk::HttpRequest& request,
                                                                           wc::sdk::HttpResponse& response) {
  wc::sdk::Send(request, response);
}
// The plain C name carries no parameter types, so a signature that drifts from SendHttpRequestFn
// has to fail here, at compile time.
static_assert(std::is_same_v<decltype(&wc_send_http_request), wc::sdk::SendHttpRequestFn>);
