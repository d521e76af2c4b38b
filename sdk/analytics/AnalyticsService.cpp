/*
 * Checks each analytics event against the naming and size rules, then turns its parameters into
 * JSON, traces it and passes it to the service's Deliver. Both LogEvent forms end in LogEventOnce,
 * so that is the one place where an event can be dropped. The key is only carried along here;
 * recognising a repeated one is left to the receiver. The settings for uploads and the outbox are
 * declared at the end.
 */
#include "sdk/analytics/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Trace.h"

namespace wc::sdk {
namespace {

// Plain ASCII ranges, unlike std::isalpha, don't depend on the locale and accept a negative char
// without undefined behaviour.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The name rule shared by events and parameters; nullopt when `name` keeps it.
std::optional<std::string> NameRule(std::string_view name, std::string_view what) {
  // The empty case must be caught here, before front() reads the first character. A name of 40
  // bytes passes and one of 41 fails.
  if (name.empty() || name.size() > kMaxNameLength) {
    return std::string(what) + " must be 1 to " + std::to_string(kMaxNameLength) + " characters long";
  }
  if (!IsLetter(name.front())) return std::string(what) + " must begin with a letter";
  for (char c : name) {
    if (!IsLetter(c) && !IsDigit(c) && c != '_') {
      return std::string(what) + " may hold only letters, digits and underscores";
    }
  }
  return std::nullopt;
}

// Code points in `text`, or nullopt when it is not well-formed UTF-8.
std::optional<std::size_t> Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
      extra = 0, cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + extra >= text.size()) return std::nullopt;  // cut off inside the sequence
    for (std::size_t k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits. For C3 A9 the lead byte leaves 3, and 3 * 64 + 0x29
      // gives 233, which is U+00E9.
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses values written in more bytes than they need (C0 80 decodes to 0, below the 0x80 that
    // two bytes must reach), surrogates, and anything past the last code point.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
    ++count;
  }
  return count;
}

// A name as it may appear in a log line: printable ASCII, anything else escaped, cut short.
std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The limit counts input bytes, so the output can be longer: a newline becomes the four
  // characters \x0a. Reading as unsigned char keeps both kHex indexes within 0 to 15.
  for (unsigned char c : text.substr(0, 48)) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > 48) out += "...";
  return out;
}

}  // namespace

std::optional<std::string> CheckAnalyticsEvent(std::string_view name, const std::vector<Parameter>& parameters) {
  if (auto broken = NameRule(name, "the event name")) return broken;
  if (parameters.size() > kMaxParameters) {
    return "an event may carry at most " + std::to_string(kMaxParameters) + " parameters, not " +
           std::to_string(parameters.size());
  }
  for (const Parameter& p : parameters) {
    if (auto broken = NameRule(p.name, "the parameter name \"" + Printable(p.name) + "\"")) return broken;
    auto length = Utf8Length(p.value);
    if (!length) return "the value of parameter \"" + p.name + "\" is not UTF-8 text";
    // Counts code points, not bytes, so 100 two-byte characters pass although they fill 200 bytes.
    if (*length > kMaxValueLength) {
      return "the value of parameter \"" + p.name + "\" is longer than " + std::to_string(kMaxValueLength) +
             " characters";
    }
  }
  return std::nullopt;
}

void AnalyticsService::LogEvent(std::string_view name) { LogEvent(name, {}); }

void AnalyticsService::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
  LogEventOnce({}, name, parameters);
}

void AnalyticsService::LogEventOnce(std::string_view key, std::string_view name,
                                    const std::vector<Parameter>& parameters) {
  // This must come before dump(), which throws on text that is not UTF-8; the check is what keeps
  // a bad value from reaching the caller as an exception.
  if (auto broken = CheckAnalyticsEvent(name, parameters)) {
    Log::Warning("Analytics event \"" + Printable(name) + "\" dropped: " + *broken);
    return;
  }
  AnalyticsEvent event{std::string(name), parameters, {}, std::string(key)};
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // The ordered type keeps the parameters in the caller's order. A repeated name keeps its first
  // position but takes the last value, while event.parameters still holds both entries.
  for (const Parameter& p : parameters) object[p.name] = p.value;
  event.parametersJson = object.dump();
  Trace::Record("analytics", {{"name", event.name}, {"parameters", event.parametersJson}});
  Deliver(event);
}

void DefineAnalyticsSettings(Settings& settings) {
  settings.Define("analytics.endpoint", std::string(),
                  "Address (http or https) that receives analytics batches as JSON; empty keeps events in the outbox");
  settings.Define("analytics.timeout_seconds", 10.0, "Longest wait for one analytics upload",
                  Settings::Range{0.1, 600});
  settings.Define("analytics.batch_size", std::int64_t{100}, "Most events sent in one upload",
                  Settings::Range{1, 10000});
  settings.Define("analytics.outbox_limit", std::int64_t{100000}, "Most events kept in the outbox; the oldest go first",
                  Settings::Range{1, 10000000});
  settings.Define("analytics.retry_initial_seconds", 1.0, "Wait before the first retry of a failed upload",
                  Settings::Range{0.01, 3600});
  // Each range covers one setting alone: an initial wait of 3600 and a longest wait of 1 both fit,
  // so code using the pair must cope with that.
  settings.Define("analytics.retry_max_seconds", 300.0, "Longest wait between retries of a failed upload",
                  Settings::Range{0.01, 86400});
}

}  // namespace wc::sdk
