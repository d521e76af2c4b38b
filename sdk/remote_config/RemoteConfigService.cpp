/*
 * Converts between typed configuration values and the text the service stores, names the
 * dependency statuses and declares the remote_config.* settings. A default becomes text through
 * ConfigDefaultText, and ConfigValue turns text back into a number or boolean only when a caller
 * asks for one. Both floating-point conversions ignore the user's locale, so a decimal point
 * written by one is understood by the other.
 */
#include "sdk/remote_config/RemoteConfigService.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <locale.h>

#include "engine/core/Settings.h"

namespace wc::sdk {
namespace {
std::string Trimmed(std::string_view text) {
  // Taking unsigned char matters: std::isspace is undefined for negative values, which bytes above
  // 127 can be in a plain char.
  auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && isSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}
}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "UnavailableOther";
}

double ConfigValue::DoubleValue() const {
  std::string text = Trimmed(text_);
  if (text.empty()) return 0.0;
  // The "C" locale, so "12.5" reads the same whatever the user's locale; strtod also saturates an
  // out-of-range text to +-HUGE_VAL (and underflows to 0) instead of failing.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  // strtod_l leaves `end` at the first character it could not use. Requiring the end of the
  // trimmed text turns "12abc" into 0 instead of 12, while " 12.5 " still reads as 12.5.
  char* end = nullptr;
  double value = strtod_l(text.c_str(), &end, cLocale);
  if (end != text.c_str() + text.size()) return 0.0;
  return value;
}

bool ConfigValue::BooleanValue() const {
  // Trimming and lowering come first, so " Yes " is true; "2", "1.0" and an empty text are false.
  std::string text = Trimmed(text_);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text == "1" || text == "true" || text == "t" || text == "yes" || text == "y" || text == "on";
}

std::string ConfigDefaultText(const ConfigDefault& value) {
  struct Visitor {
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const {
      char buffer[64];
      // to_chars writes the shortest text that reads back as the same double: 30.0 gives "30" and
      // 0.1 gives "0.1", where std::to_string would give "30.000000".
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
      return ec == std::errc() ? std::string(buffer, end) : std::string("0");
    }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, value);
}

void DefineRemoteConfigSettings(Settings& settings) {
  settings.Define("remote_config.url", std::string(),
                  "Address (http or https) of the remote configuration document {\"entries\": {...}}; empty serves "
                  "the bundled assets/config/remote_config.json");
  settings.Define("remote_config.timeout_seconds", 10.0, "Longest wait for one remote configuration fetch",
                  Settings::Range{0.1, 600});
  // 43200 seconds is 12 hours, the same default as HttpRemoteConfigOptions::minimumFetchInterval;
  // the upper bound is 365 days.
  settings.Define("remote_config.minimum_fetch_interval_seconds", std::int64_t{43200},
                  "Age below which a fetch with a non-zero cache expiration is served from the last fetch",
                  Settings::Range{0, 31536000});
}

}  // namespace wc::sdk
