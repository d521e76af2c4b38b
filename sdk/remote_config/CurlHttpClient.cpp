// The desktop's HTTP client: libcurl's blocking transfer, in the module loaded with the first request, on a
// threaded work queue of the client's own; answers go to the main thread.
#include <memory>
#include <string>

#include "engine/core/MainThread.h"
#include "engine/core/PluginLibrary.h"
#include "engine/core/WorkQueue.h"
#include "sdk/remote_config/HttpClient.h"
#include "sdk/remote_config/HttpTransport.h"

namespace wc::sdk {
namespace {

struct Transport {
  SendHttpRequestFn send = nullptr;
  std::string error;
};

const Transport& LoadTransport() {
  static const Transport transport = [] {
    Transport t;
    t.send = PluginLibrary::LoadFunction<SendHttpRequestFn>(kHttpClientModule, kSendHttpRequestSymbol, t.error);
    return t;
  }();
  return transport;
}

HttpResponse Transfer(const HttpRequest& request) {
  HttpResponse response;
  const Transport& transport = LoadTransport();
  if (!transport.send) {
    response.error = "no HTTP client: " + transport.error;
    return response;
  }
  transport.send(request, response);
  return response;
}

class CurlHttpClient final : public HttpClient {
 public:
  void Send(HttpRequest request, Completion done) override {
    if (!IsValidHttpUrl(request.url)) {
      HttpResponse refused;
      refused.error = kInvalidAddressError;
      MainThread::Post([done = std::move(done), refused = std::move(refused)] { done(refused); });
      return;
    }
    transfers_.Post([request = std::move(request), done = std::move(done)] {
      HttpResponse response = Transfer(request);
      MainThread::Post([done, response = std::move(response)] { done(response); });
    });
  }

 private:
  // A transfer waits for the network for up to its timeout: never on the main loop, whatever the default mode.
  // Requests still waiting when the client goes are made with their requesters' cancel flags (set by then).
  WorkQueue transfers_{"HTTP", WorkMode::Threaded};
};

}  // namespace

std::shared_ptr<HttpClient> CreatePlatformHttpClient() { return std::make_shared<CurlHttpClient>(); }

}  // namespace wc::sdk
