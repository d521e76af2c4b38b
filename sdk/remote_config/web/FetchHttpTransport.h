#pragma once
// HTTP through the browser's fetch() (emscripten_fetch), asynchronous as a page must be: the request starts at
// once, and `done` runs later on the main thread, from the browser's event loop, with the answer or why there
// is none. The rules are SendHttpRequest's: http and https only (the browser checks certificates and follows
// redirects), a bounded answer, a timeout, and the cancel flag, which turns an answer that arrives after it
// was set into "canceled". The browser only shows the Retry-After header when the server exposes it (CORS).
#include <functional>

#include "sdk/remote_config/HttpClient.h"

namespace wc::sdk {

void SendHttpRequestAsync(HttpRequest request, std::function<void(HttpResponse)> done);

}  // namespace wc::sdk
