#pragma once
// An analytics service for tests: keeps every event that passed the rules, in order.
#include <mutex>
#include <string>
#include <vector>

#include "sdk/analytics/AnalyticsService.h"

namespace wc::sdk {

class ScriptedAnalyticsService final : public AnalyticsService {
 public:
  std::vector<AnalyticsEvent> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (auto& e : events_) names.push_back(e.name);
    return names;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 protected:
  void Deliver(const AnalyticsEvent& event) override {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<AnalyticsEvent> events_;
};

}  // namespace wc::sdk
