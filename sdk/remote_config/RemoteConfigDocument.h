#pragma once
// The remote configuration document {"entries": {"Key": "value", ...}} and the Retry-After header of a
// throttled answer.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wc::sdk {

using ConfigEntries = std::map<std::string, std::string>;

// The entries of a document; numbers and booleans become their text. nullopt with `error` set when the
// text is not such a document. Entries whose value is an object, array or null are skipped and named in
// `skipped` (comma-separated).
std::optional<ConfigEntries> ParseRemoteConfigDocument(std::string_view text, std::string& error,
                                                       std::string* skipped = nullptr);
std::string WriteRemoteConfigDocument(const ConfigEntries& entries);

// A Retry-After value: delay seconds ("120") or an HTTP date ("Wed, 21 Oct 2037 07:28:00 GMT"). An end
// more than a day away is cut to a day, one already over is `now`. nullopt when it is neither.
std::optional<std::chrono::system_clock::time_point> ParseRetryAfter(std::string_view value,
                                                                    std::chrono::system_clock::time_point now);

// The platform's default local date-and-time text ("%c"), as throttle messages show it.
std::string FormatLocalDateTime(std::chrono::system_clock::time_point time);

}  // namespace wc::sdk
