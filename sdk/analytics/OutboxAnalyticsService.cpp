/*
 * Turns the analytics settings into options for an outbox-backed service, and separately prints
 * the records still held in that outbox's file; both build the path from the same constant, so
 * they must be given the same folder.
 */
#include "sdk/analytics/OutboxAnalyticsService.h"

#include <algorithm>
#include <ostream>

#include "engine/core/Settings.h"

namespace wc::sdk {

std::shared_ptr<AnalyticsService> CreateRealAnalyticsService(const Settings& settings,
                                                             const std::filesystem::path& dataDir) {
  OutboxOptions options;
  options.file = dataDir / kAnalyticsOutboxFile;
  options.endpoint = settings.GetString("analytics.endpoint");
  options.timeoutSeconds = settings.GetDouble("analytics.timeout_seconds");
  // Clamped while still 64-bit, so 5000000000 becomes 10000 instead of being cut by the narrowing
  // cast, and 0 becomes 1.
  options.batchSize = static_cast<int>(std::clamp<std::int64_t>(settings.GetInt("analytics.batch_size"), 1, 10000));
  options.limit = std::max<std::int64_t>(1, settings.GetInt("analytics.outbox_limit"));
  options.retryInitialSeconds = std::max(0.001, settings.GetDouble("analytics.retry_initial_seconds"));
  // Needs the initial wait already floored above: an initial 5 with a maximum of 2 gives 5 for
  // both.
  options.retryMaxSeconds = std::max(options.retryInitialSeconds, settings.GetDouble("analytics.retry_max_seconds"));
  return std::make_shared<OutboxAnalyticsService>(std::move(options));
}

int PrintAnalyticsOutbox(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  std::string error;
  auto records = ReadOutboxFile(dataDir / kAnalyticsOutboxFile, error);
  // An absent file is an empty list, so it prints nothing and returns 0.
  if (!records) {
    err << "wendlecove events: cannot read " << (dataDir / kAnalyticsOutboxFile).string() << ": " << error << '\n';
    return 1;
  }
  for (const OutboxRecord& record : *records) out << OutboxRecordJson(record) << '\n';
  // Goes to `err` so that `out` carries only JSON lines.
  if (auto aside = CountSetAside(dataDir / kAnalyticsOutboxFile, error); aside && *aside > 0) {
    err << "wendlecove events: " << *aside << (*aside == 1 ? " record" : " records")
        << " the receiver rejected kept aside in " << (dataDir / kAnalyticsOutboxFile).string() << '\n';
  }
  return 0;
}

}  // namespace wc::sdk
