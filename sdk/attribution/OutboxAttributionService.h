#pragma once
// The real attribution service: each connect (its time, and whether it is the start of the run or a
// resume) is recorded in attribution.sqlite3 in the data folder and posted to attribution.endpoint when
// one is set. The API key travels only in the upload's Authorization header.
#include <filesystem>
#include <memory>

#include "sdk/analytics/Outbox.h"
#include "sdk/attribution/AttributionService.h"

namespace wc::sdk {

inline constexpr const char* kAttributionOutboxFile = "attribution.sqlite3";

// `options.headers` is filled from the key of the first client asked for.
std::shared_ptr<AttributionService> CreateOutboxAttributionService(OutboxOptions options);

// From the attribution.* settings; the record lives in `dataDir`.
std::shared_ptr<AttributionService> CreateRealAttributionService(const Settings& settings,
                                                                 const std::filesystem::path& dataDir);

}  // namespace wc::sdk
