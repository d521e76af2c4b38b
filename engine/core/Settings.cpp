/*
 * Keeps a table of named settings, where the type of the default fixes what a setting may hold.
 * Define fills the table first; ApplyTomlFile and ApplyEnvironment then bring in outside values,
 * and both end in Set, which checks key, type and range before storing. A later write replaces an
 * earlier one, so the order of the two Apply calls decides which source wins. Unknown keys and bad
 * values are reported as SettingsError.
 */
#include "engine/core/Settings.h"

#include <toml++/toml.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace wc {
namespace {

// Both ends count as inside. Values that are not numbers pass, as they cannot have a range.
bool InRange(const Settings::Value& v, const Settings::Range& range) {
  if (auto* i = std::get_if<std::int64_t>(&v)) {
    // Compared as whole numbers: a double near 2^63 would round a value past the end into range.
    return static_cast<long double>(*i) >= range.min && static_cast<long double>(*i) <= range.max;
  }
  if (auto* d = std::get_if<double>(&v)) return *d >= range.min && *d <= range.max;
  return true;
}

// The cases are positions in the Value variant, and Define, Set and SetFromText rely on the same
// numbers: 0 for bool, 1 for whole numbers, 2 for doubles. Reordering the variant's types means
// changing all of them.
const char* TypeWord(const Settings::Value& v) {
  switch (v.index()) {
    case 0: return "true or false";
    case 1: return "a whole number";
    case 2: return "a number";
    default: return "a text";
  }
}

}  // namespace

std::string Settings::RangeText(const Entry& entry) {
  if (!entry.range) return {};
  auto number = [&](double v) {
    char text[32];
    // Whole-number settings print their limits in full, while %g keeps six significant digits: a
    // limit of 1000000 reads "1000000" for a whole number but "1e+06" for a double.
    if (entry.defaultValue.index() == 1) {
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    } else {
      std::snprintf(text, sizeof text, "%g", v);
    }
    return std::string(text);
  };
  return number(entry.range->min) + " to " + number(entry.range->max);
}

void Settings::Define(const std::string& key, Value defaultValue, std::string description,
                      std::optional<Range> range) {
  // A bad definition is a mistake in the program, not in user input, so it throws logic_error
  // instead of SettingsError.
  if (range && defaultValue.index() != 1 && defaultValue.index() != 2)
    throw std::logic_error("setting '" + key + "': only numbers have a range");
  if (range && !InRange(defaultValue, *range))
    throw std::logic_error("setting '" + key + "': its default is outside its range");
  // emplace leaves an existing entry alone, so defining a key again changes neither its value, its
  // default nor its range.
  auto [it, inserted] = entries_.emplace(key, Entry{defaultValue, defaultValue, std::move(description), range});
  if (!inserted) it->second.description = it->second.description;  // first definition wins
}

const Settings::Entry& Settings::Find(const std::string& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) throw SettingsError("unknown setting '" + key + "'");
  return it->second;
}

// The value is stored only after every check has passed, so a throw leaves the old one in place.
// `origin` names the file or variable at the start of each message.
void Settings::Set(const std::string& key, Value value, const std::string& origin) {
  auto it = entries_.find(key);
  if (it == entries_.end()) throw SettingsError(origin + ": unknown setting '" + key + "'");
  Entry& e = it->second;
  // Lets a file say 1 where a double is expected. The reverse is refused: 1.0 is not accepted for
  // a whole-number setting.
  if (e.defaultValue.index() == 2 && value.index() == 1) value = static_cast<double>(std::get<1>(value));
  if (value.index() != e.defaultValue.index())
    throw SettingsError(origin + ": setting '" + key + "' must be " + TypeWord(e.defaultValue));
  // strtod and TOML both read "nan" and "inf"; no setting means either, and a timeout or a rate of NaN
  // reaches code (float-to-int conversions, waits) where it is undefined.
  if (auto* number = std::get_if<double>(&value); number && !std::isfinite(*number))
    throw SettingsError(origin + ": setting '" + key + "' must be a finite number");
  // Define allows ranges on numbers only, so the value here is an int64 or a double and the
  // std::get<double> below cannot throw.
  if (e.range && !InRange(value, *e.range)) {
    std::string shown;
    if (auto* i = std::get_if<std::int64_t>(&value)) {
      shown = std::to_string(*i);
    } else {
      char text[32];
      std::snprintf(text, sizeof text, "%g", std::get<double>(value));
      shown = text;
    }
    throw SettingsError(origin + ": setting '" + key + "' must be from " + RangeText(e) + ", not " + shown);
  }
  e.value = std::move(value);
}

// The default's type picks the parser, which is why the key is looked up before the text is read.
// Set then looks it up again and applies the remaining checks.
void Settings::SetFromText(const std::string& key, const std::string& text, const std::string& origin) {
  const Entry& e = [&]() -> const Entry& {
    auto it = entries_.find(key);
    if (it == entries_.end()) throw SettingsError(origin + ": unknown setting '" + key + "'");
    return it->second;
  }();
  auto wrong = [&] {
    return SettingsError(origin + ": setting '" + key + "' must be " + TypeWord(e.defaultValue) + ", not \"" +
                         text + "\"");
  };
  switch (e.defaultValue.index()) {
    case 0:
      if (text == "true" || text == "1") return Set(key, true, origin);
      if (text == "false" || text == "0") return Set(key, false, origin);
      throw wrong();
    case 1: {
      std::int64_t v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars reports overflow after consuming all the digits. For a setting with a range,
      // 99999999999999999999 therefore gets the message about the range, not the one saying it is
      // no whole number.
      if (ec == std::errc::result_out_of_range && p == text.data() + text.size() && e.range) {
        throw SettingsError(origin + ": setting '" + key + "' must be from " + RangeText(e) + ", not " + text);
      }
      // The whole text must be consumed, so "12ms" is refused although 12 was read from it.
      if (ec != std::errc() || p != text.data() + text.size()) throw wrong();
      return Set(key, v, origin);
    }
    case 2: {
      char* end = nullptr;
      double v = std::strtod(text.c_str(), &end);
      // Empty text needs its own test: strtod stops at its start, which is also its end, and would
      // pass as 0. Something like "1e999" becomes infinity here and is refused by Set.
      if (text.empty() || end != text.c_str() + text.size()) throw wrong();
      return Set(key, v, origin);
    }
    default:
      return Set(key, text, origin);
  }
}

bool Settings::GetBool(const std::string& key) const {
  const Entry& e = Find(key);
  if (auto* v = std::get_if<bool>(&e.value)) return *v;
  throw SettingsError("setting '" + key + "' is not true or false");
}

std::int64_t Settings::GetInt(const std::string& key) const {
  const Entry& e = Find(key);
  if (auto* v = std::get_if<std::int64_t>(&e.value)) return *v;
  throw SettingsError("setting '" + key + "' is not a whole number");
}

// Also reads whole-number settings, whereas GetInt does not accept doubles.
double Settings::GetDouble(const std::string& key) const {
  const Entry& e = Find(key);
  if (auto* v = std::get_if<double>(&e.value)) return *v;
  if (auto* v = std::get_if<std::int64_t>(&e.value)) return static_cast<double>(*v);
  throw SettingsError("setting '" + key + "' is not a number");
}

std::string Settings::GetString(const std::string& key) const {
  const Entry& e = Find(key);
  if (auto* v = std::get_if<std::string>(&e.value)) return *v;
  throw SettingsError("setting '" + key + "' is not a text");
}

// "audio.max-rate" becomes WENDLECOVE_AUDIO_MAX_RATE. Keys that differ only in case, or in using a
// dot, dash or underscore, share one variable.
std::string Settings::EnvironmentName(const std::string& key) {
  std::string name = "WENDLECOVE_";
  for (char c : key) name += (c == '.' || c == '-') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// Looks up only defined settings, so a misspelt variable is ignored without an error. A variable
// set to nothing still counts: it empties a text setting and throws for the other types.
void Settings::ApplyEnvironment() {
  for (auto& [key, e] : entries_) {
    if (const char* v = std::getenv(EnvironmentName(key).c_str())) SetFromText(key, v, EnvironmentName(key));
  }
}

// A missing file is no error and changes nothing. Values are stored as the walk reaches them, so
// those set before a throw stay set.
void Settings::ApplyTomlFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  toml::table table;
  try {
    table = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    throw SettingsError(path + ": " + std::string(e.description()));
  }
  std::function<void(const toml::table&, const std::string&)> walk = [&](const toml::table& t,
                                                                         const std::string& prefix) {
    for (auto& [k, node] : t) {
      // Nested tables join their names with dots: `rate = 3` under [audio] sets "audio.rate".
      std::string key = prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
      if (auto* sub = node.as_table()) {
        walk(*sub, key);
      } else if (auto* b = node.as_boolean()) {
        Set(key, b->get(), path);
      } else if (auto* i = node.as_integer()) {
        Set(key, i->get(), path);
      } else if (auto* f = node.as_floating_point()) {
        Set(key, f->get(), path);
      } else if (auto* s = node.as_string()) {
        Set(key, s->get(), path);
      } else {
        // Arrays, dates and times end up here.
        throw SettingsError(path + ": setting '" + key + "' has a type settings cannot hold");
      }
    }
  };
  walk(table, "");
}

// Definitions stay; values that came from a file or the environment are lost until applied again.
void Settings::ResetToDefaults() {
  for (auto& [key, e] : entries_) e.value = e.defaultValue;
}

}  // namespace wc
