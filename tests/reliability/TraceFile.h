#pragma once
// The JSON lines a run wrote with --trace, read back for the checks. A run killed mid-line leaves a cut
// last line; it is skipped.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wc::reliability {

class TraceFile {
 public:
  static TraceFile Read(const std::filesystem::path& path);

  const std::vector<nlohmann::json>& records() const { return records_; }
  std::vector<nlohmann::json> OfKind(std::string_view kind) const;
  // Scene names in load order.
  std::vector<std::string> Scenes() const;
  // Log texts in order, of one level ("info", "warning", "error") or of all when empty.
  std::vector<std::string> LogTexts(std::string_view level = {}) const;
  // Log lines at `level` that begin with `prefix`.
  int CountLog(std::string_view level, std::string_view prefix) const;
  // The last value written to each key: an int, a text, or null for a delete.
  std::map<std::string, nlohmann::json> LastPrefsWrites() const;

 private:
  std::vector<nlohmann::json> records_;
};

}  // namespace wc::reliability
