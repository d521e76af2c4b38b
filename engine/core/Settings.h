#pragma once
// Typed settings of the game. Modules declare their keys with defaults; values then come, in rising
// precedence, from config.toml, WENDLECOVE_<KEY> environment variables and --set key=value.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace wc {

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Settings {
 public:
  using CreatedOnFirstUse = void;  // the program's settings live in its context
  using Value = std::variant<bool, std::int64_t, double, std::string>;
  // The values a number setting accepts, both ends included. Every number setting of the game has one: a
  // value outside it is refused like a value of the wrong type, so nothing reaches the game that would make
  // a frame spin (a fixed step of 0) or a size overflow an int.
  struct Range {
    double min;
    double max;
  };

  void Define(const std::string& key, Value defaultValue, std::string description,
              std::optional<Range> range = std::nullopt);
  bool IsDefined(const std::string& key) const { return entries_.count(key) > 0; }

  // Sets from text, converted to the key's type; throws SettingsError naming the key on an unknown key, a
  // value of the wrong type or a number outside the key's range. `origin` says where the value came from, for
  // the message.
  void SetFromText(const std::string& key, const std::string& text, const std::string& origin);
  void Set(const std::string& key, Value value, const std::string& origin);

  bool GetBool(const std::string& key) const;
  std::int64_t GetInt(const std::string& key) const;
  double GetDouble(const std::string& key) const;
  std::string GetString(const std::string& key) const;

  // The environment variable read for a key: "remote_config.url" -> "WENDLECOVE_REMOTE_CONFIG_URL".
  static std::string EnvironmentName(const std::string& key);
  void ApplyEnvironment();
  // Reads a TOML file if it exists; tables nest keys ("[ads] fill_rate = 0.5" is "ads.fill_rate").
  void ApplyTomlFile(const std::string& path);
  void ResetToDefaults();

  struct Entry {
    Value defaultValue;
    Value value;
    std::string description;
    std::optional<Range> range;
  };
  // "0.005 to 0.05", for messages and --list-settings.
  static std::string RangeText(const Entry& entry);
  const std::map<std::string, Entry>& entries() const { return entries_; }

 private:
  const Entry& Find(const std::string& key) const;
  std::map<std::string, Entry> entries_;
};

}  // namespace wc
