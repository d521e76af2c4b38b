// The web's HttpClient (CreatePlatformHttpClient): the browser's fetch() through FetchHttpTransport, its
// answers handed to the main-thread queue as every client's are, so a completion never runs inside Send.
#include <memory>
#include <utility>

#include "engine/core/MainThread.h"
#include "sdk/remote_config/HttpClient.h"
#include "sdk/remote_config/web/FetchHttpTransport.h"

namespace wc::sdk {
namespace {

class FetchHttpClient final : public HttpClient {
 public:
  void Send(HttpRequest request, Completion done) override {
    SendHttpRequestAsync(std::move(request), [done = std::move(done)](HttpResponse response) mutable {
      MainThread::Post([done = std::move(done), response = std::move(response)] { done(response); });
    });
  }
};

}  // namespace

std::shared_ptr<HttpClient> CreatePlatformHttpClient() { return std::make_shared<FetchHttpClient>(); }

}  // namespace wc::sdk
