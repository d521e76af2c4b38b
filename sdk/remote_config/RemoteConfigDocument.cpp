/*
 * Turns remote configuration JSON into a flat map of texts and back, and works out when a
 * throttled server may be asked again. Malformed input is reported through empty optionals instead
 * of exceptions, and writing stores each value as a JSON string, so the written text can be parsed
 * again. The functions share no state; the caller passes in the current time for the Retry-After
 * arithmetic.
 */
#include "sdk/remote_config/RemoteConfigDocument.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace wc::sdk {

using nlohmann::json;

std::optional<ConfigEntries> ParseRemoteConfigDocument(std::string_view text, std::string& error,
                                                       std::string* skipped) {
  json document = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    error = "the document is not valid JSON";
    return std::nullopt;
  }
  // contains() guards operator[], which on a non-const json would insert a null under a missing
  // key. An empty "entries" object passes and yields an empty map, not an error.
  if (!document.is_object() || !document.contains("entries") || !document["entries"].is_object()) {
    error = "the document has no \"entries\" object";
    return std::nullopt;
  }
  ConfigEntries entries;
  for (auto& [key, value] : document["entries"].items()) {
    if (value.is_string()) {
      entries[key] = value.get<std::string>();
    } else if (value.is_boolean()) {
      entries[key] = value.get<bool>() ? "true" : "false";
    } else if (value.is_number()) {
      // The number's JSON text: 3 becomes "3" and 12.50 becomes "12.5".
      entries[key] = value.dump();
    } else if (skipped) {
      if (!skipped->empty()) *skipped += ", ";
      *skipped += key;
    }
  }
  return entries;
}

std::string WriteRemoteConfigDocument(const ConfigEntries& entries) {
  json document = {{"entries", json::object()}};
  for (auto& [key, value] : entries) document["entries"][key] = value;
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default strict handler
  // would throw.
  return document.dump(2, ' ', false, json::error_handler_t::replace);
}

std::optional<std::chrono::system_clock::time_point> ParseRetryAfter(std::string_view value,
                                                                    std::chrono::system_clock::time_point now) {
  constexpr std::int64_t kLongestDelay = 24 * 60 * 60;
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  if (std::isdigit(static_cast<unsigned char>(value.front()))) {
    std::int64_t seconds = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // On overflow from_chars still moves `end` past all the digits, so a huge number passes here
    // and is capped below, while "120s" stops at the "s" and is rejected.
    if (end != value.data() + value.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range || seconds > kLongestDelay) seconds = kLongestDelay;
    return now + std::chrono::seconds(seconds);
  }
  std::tm tm{};
  std::istringstream in{std::string(value)};
  // HTTP dates use English day and month names, whatever the global locale is.
  in.imbue(std::locale::classic());
  in >> std::get_time(&tm, "%a, %d %b %Y %H:%M:%S GMT");
  if (in.fail()) return std::nullopt;
  // timegm reads the fields as UTC; mktime would shift them by the local time zone.
  std::time_t t = timegm(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  // Compared as seconds: far years (0001, 9999) do not fit the clock's nanoseconds.
  const std::time_t nowSeconds = std::chrono::system_clock::to_time_t(now);
  if (t > nowSeconds + kLongestDelay) return now + std::chrono::seconds(kLongestDelay);
  if (t < nowSeconds) return now;  // already over
  return std::chrono::system_clock::from_time_t(t);
}

std::string FormatLocalDateTime(std::chrono::system_clock::time_point time) {
  std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[128];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  std::size_t n = std::strftime(buffer, sizeof buffer, "%c", &local);
  return std::string(buffer, n);
}

}  // namespace wc::sdk
