/*
 * Loads a JSON-lines trace once into records_ and answers each query by scanning that list, so
 * lists come back in the order the run wrote them. Scenes, LogTexts and LastPrefsWrites filter
 * through OfKind, which copies the matching records, and CountLog filters through LogTexts.
 */
#include "tests/reliability/TraceFile.h"

#include <fstream>

namespace wc::reliability {

TraceFile TraceFile::Read(const std::filesystem::path& path) {
  TraceFile trace;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json record = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a line that does not parse becomes a discarded value, which is not an
    // object, so it is dropped here. A file that cannot be opened gives no records and no error.
    if (record.is_object()) trace.records_.push_back(std::move(record));
  }
  return trace;
}

std::vector<nlohmann::json> TraceFile::OfKind(std::string_view kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& r : records_) {
    if (r.value("kind", "") == kind) out.push_back(r);
  }
  return out;
}

std::vector<std::string> TraceFile::Scenes() const {
  std::vector<std::string> out;
  for (const auto& r : OfKind("scene")) out.push_back(r.value("name", ""));
  return out;
}

std::vector<std::string> TraceFile::LogTexts(std::string_view level) const {
  std::vector<std::string> out;
  for (const auto& r : OfKind("log")) {
    if (level.empty() || r.value("level", "") == level) out.push_back(r.value("text", ""));
  }
  return out;
}

int TraceFile::CountLog(std::string_view level, std::string_view prefix) const {
  int count = 0;
  for (const std::string& text : LogTexts(level)) {
    if (text.rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

std::map<std::string, nlohmann::json> TraceFile::LastPrefsWrites() const {
  std::map<std::string, nlohmann::json> last;
  for (const auto& r : OfKind("prefs")) {
    const std::string key = r.value("key", "");
    // Later writes replace earlier ones: 1, then 2, then a delete leaves null. A record that is
    // not a delete must carry "value", because operator[] on a const object does not add a missing
    // key.
    last[key] = r.value("deleted", false) ? nlohmann::json() : r["value"];
  }
  return last;
}

}  // namespace wc::reliability
