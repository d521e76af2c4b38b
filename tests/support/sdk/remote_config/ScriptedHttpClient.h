#pragma once
// An HTTP client for tests that answers only when told: it keeps each request, and Answer() hands the oldest
// one's completion to the main-thread queue, as a real client does once the network has answered.
#include <deque>
#include <mutex>
#include <utility>

#include "engine/core/MainThread.h"
#include "sdk/remote_config/HttpClient.h"

namespace wc::sdk::testing {

class ScriptedHttpClient final : public HttpClient {
 public:
  void Send(HttpRequest request, Completion done) override {
    std::lock_guard lock(mutex_);
    ++sent_;
    waiting_.emplace_back(std::move(request), std::move(done));
  }
  int Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  // Any thread.
  void Answer(long status) {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) return;
    HttpResponse response;
    response.status = status;
    MainThread::Post([done = std::move(waiting_.front().second), response] { done(response); });
    waiting_.pop_front();
  }

 private:
  mutable std::mutex mutex_;
  int sent_ = 0;
  std::deque<std::pair<HttpRequest, Completion>> waiting_;
};

}  // namespace wc::sdk::testing
