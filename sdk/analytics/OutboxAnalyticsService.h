#pragma once
// The real analytics service: every event goes at once to a durable outbox in the data folder
// (analytics.sqlite3), and an uploader sends batches to analytics.endpoint when one is set.
#include <filesystem>
#include <iosfwd>
#include <memory>

#include "sdk/analytics/AnalyticsService.h"
#include "sdk/analytics/Outbox.h"

namespace wc::sdk {

class OutboxAnalyticsService final : public AnalyticsService {
 public:
  explicit OutboxAnalyticsService(OutboxOptions options) : outbox_(std::move(options)) {}
  Outbox& outbox() { return outbox_; }
  void FinishUploads(std::chrono::milliseconds grace) override { outbox_.FinishUploads(grace); }

 protected:
  void Deliver(const AnalyticsEvent& event) override { outbox_.Add(event.name, event.parametersJson, event.key); }

 private:
  Outbox outbox_;
};

inline constexpr const char* kAnalyticsOutboxFile = "analytics.sqlite3";

// From the analytics.* settings; the outbox lives in `dataDir`.
std::shared_ptr<AnalyticsService> CreateRealAnalyticsService(const Settings& settings,
                                                             const std::filesystem::path& dataDir);

// `wendlecove events`: the outbox in `dataDir` as JSON lines on `out`, oldest first. Returns the process
// exit code; an unreadable outbox is reported on `err`.
int PrintAnalyticsOutbox(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace wc::sdk
