/*
 * Runs one save-data command on the store in a folder and turns the outcome into an exit code: 0
 * for done, 1 for a key that `get` does not find or an exception, 2 for wrong usage. Values are
 * printed as JSON, so a string comes out quoted and an integer bare.
 */
#include "app/PrefsCommand.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <ostream>

#include "engine/prefs/PrefsStore.h"

namespace wc::app {
namespace {

nlohmann::json ToJson(const prefs::Value& v) {
  if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
  return std::get<std::string>(v);
}

// The whole text must be the number: "-5" gives -5, while "12a", "+5" and "2147483648" (past 32
// bits) give nothing.
std::optional<std::int32_t> ParseInt(const std::string& text) {
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

}  // namespace

int RunPrefsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
  auto usage = [&] {
    err << "wendlecove prefs: expected list, get KEY, set KEY VALUE or delete KEY\n";
    return 2;
  };
  if (args.empty()) return usage();
  const std::string& verb = args[0];
  // Words expected, the verb included; 0 marks an unknown verb. Checked before the folder is made,
  // so a mistyped command creates nothing.
  std::size_t want = verb == "list" ? 1 : verb == "get" || verb == "delete" ? 2 : verb == "set" ? 3 : 0;
  if (want == 0 || args.size() != want) return usage();
  try {
    std::filesystem::create_directories(dataDir);
    auto store = prefs::PrefsStore::Open(dataDir);
    if (verb == "list") {
      nlohmann::json all = nlohmann::json::object();
      for (auto& e : store->All()) all[e.key] = ToJson(e.value);
      // Bytes that are not valid UTF-8 print as the replacement character, where dump's default
      // would throw.
      out << all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else if (verb == "get") {
      auto v = store->Get(args[1]);
      if (!v) {
        err << "wendlecove prefs: no key \"" << args[1] << "\"\n";
        return 1;
      }
      out << ToJson(*v).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else if (verb == "set") {
      // The text alone picks the stored type: "007" becomes the integer 7, "7x" stays a string.
      if (auto i = ParseInt(args[2])) {
        store->SetInt(args[1], *i);
      } else {
        store->SetString(args[1], args[2]);
      }
    } else {
      store->DeleteKey(args[1]);
    }
  } catch (const std::exception& e) {
    err << "wendlecove prefs: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace wc::app
