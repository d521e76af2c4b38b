#pragma once
// What an HTTP library provides to the desktop's HttpClient. The curl one lives in a module of its own
// (sdk/remote_config/curl) so that libcurl and the libraries behind it are only loaded with the first request;
// the module exports one function, kSendHttpRequestSymbol, of type SendHttpRequestFn.
#include "sdk/remote_config/HttpClient.h"

namespace wc::sdk {

// Makes the request and fills `response`, which starts out empty. The address has passed IsValidHttpUrl.
using SendHttpRequestFn = void (*)(const HttpRequest& request, HttpResponse& response);
inline constexpr const char* kHttpClientModule = "wc_http_curl";
inline constexpr const char* kSendHttpRequestSymbol = "wc_send_http_request";

}  // namespace wc::sdk
