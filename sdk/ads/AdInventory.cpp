/*
 * Turns the JSON inventory into checked records and keeps a reason for whatever it turns away.
 * Load bounds the file's size, reads it and hands the text to Parse, which tests each game field
 * by field and appends it only once it has passed every check. The rewarded placement is read
 * after the games and judged separately, so a bad entry in one leaves the other intact.
 */
#include "sdk/ads/AdInventory.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

#include "sdk/links/LinkOpener.h"

namespace wc::sdk {
namespace {

using nlohmann::json;

// A text member: absent gives empty; anything but a string, or an overlong one, is a problem.
bool ReadText(const json& object, const char* key, std::string& out, std::string& problem) {
  auto it = object.find(key);
  // An absent or null member succeeds without touching out, so whatever the caller put there
  // stays; the placement defaults survive this way.
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) {
    problem = std::string("\"") + key + "\" is not text";
    return false;
  }
  const auto& text = it->get_ref<const std::string&>();
  if (text.size() > AdInventory::kMaxTextLength) {
    problem = std::string("\"") + key + "\" is longer than " + std::to_string(AdInventory::kMaxTextLength) + " bytes";
    return false;
  }
  out = text;
  return true;
}

bool ReadAssetPath(const json& object, const char* key, std::string& out, std::string& problem) {
  if (!ReadText(object, key, out, problem)) return false;
  if (!out.empty() && !IsSafeAssetPath(out)) {
    problem = std::string("\"") + key + "\" is not a path inside the asset folder";
    return false;
  }
  return true;
}

}  // namespace

bool IsSafeAssetPath(std::string_view path) {
  if (path.empty() || path.size() > AdInventory::kMaxTextLength) return false;
  if (path.front() == '/') return false;
  std::size_t start = 0;
  // The bound is <= so that a trailing slash is caught: for "ads/" the first pass takes "ads" and
  // sets start to 4, equal to the size, and the second finds an empty part and refuses.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-' || c == '.';
      if (!plain) return false;
    }
    start = end + 1;
  }
  return true;
}

AdInventory AdInventory::Parse(std::string_view text) {
  AdInventory inventory;
  json document = json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    inventory.problems.push_back("the inventory is not a JSON object");
    return inventory;
  }
  auto games = document.find("games");
  // Returns before the placement is looked at, so without a games list the built-in placement
  // stays even if the document has one.
  if (games == document.end() || !games->is_array()) {
    inventory.problems.push_back("the inventory has no \"games\" list");
    return inventory;
  }
  std::size_t index = 0;
  for (const json& entry : *games) {
    // Counts from 0 and advances for dropped entries too, so the number in a problem matches the
    // entry's place in the file.
    std::string where = "game " + std::to_string(index++);
    if (inventory.games.size() >= kMaxGames) {
      inventory.problems.push_back("more than " + std::to_string(kMaxGames) + " games; the rest are ignored");
      break;
    }
    if (!entry.is_object()) {
      inventory.problems.push_back(where + " is not an object");
      continue;
    }
    PromotedGame game;
    std::string problem;
    bool ok = ReadText(entry, "id", game.id, problem) && ReadText(entry, "name", game.name, problem) &&
              ReadText(entry, "tagline", game.tagline, problem) && ReadText(entry, "store", game.store, problem) &&
              ReadAssetPath(entry, "picture", game.picture, problem) &&
              ReadAssetPath(entry, "icon", game.icon, problem) && ReadAssetPath(entry, "video", game.video, problem);
    if (ok && game.name.empty()) ok = false, problem = "has no name";
    if (ok) {
      std::string refusal = links::RefusalReason(game.store);
      if (!refusal.empty()) ok = false, problem = "has no usable store address (" + refusal + ")";
    }
    if (ok && game.picture.empty() && game.video.empty()) ok = false, problem = "has neither a picture nor a video";
    if (!ok) {
      // Reasons that open with a quoted key get the word field: game 2 field "icon" is not text,
      // but game 2 has no name.
      inventory.problems.push_back(where + " " + (problem.rfind("\"", 0) == 0 ? "field " : "") + problem);
      continue;
    }
    inventory.games.push_back(std::move(game));
  }
  auto placement = document.find("rewardedPlacement");
  if (placement != document.end()) {
    std::string problem;
    // Works on a copy, so a record that fails halfway leaves the defaults whole, and a valid one
    // may give only some members.
    AdPlacement p = inventory.rewardedPlacement;
    bool ok = placement->is_object() && ReadText(*placement, "placementName", p.placementName, problem) &&
              ReadText(*placement, "rewardName", p.rewardName, problem);
    if (ok) {
      auto amount = placement->find("rewardAmount");
      if (amount != placement->end()) {
        // The range is tested in 64 bits before narrowing to int. A value written 100.0 is a float
        // to the parser and is refused, and so is null, unlike in the text members.
        if (amount->is_number_integer() && amount->get<std::int64_t>() >= 0 &&
            amount->get<std::int64_t>() <= 1000000) {
          p.rewardAmount = amount->get<int>();
        } else {
          ok = false, problem = "\"rewardAmount\" is not a whole number from 0 to 1000000";
        }
      }
    }
    if (ok) {
      inventory.rewardedPlacement = p;
    } else {
      inventory.problems.push_back("the rewarded placement is malformed" + (problem.empty() ? "" : ": " + problem));
    }
  }
  return inventory;
}

AdInventory AdInventory::Load(const std::filesystem::path& file) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    AdInventory empty;
    empty.problems.push_back("the inventory " + file.string() + " cannot be read");
    return empty;
  }
  if (size > kMaxFileBytes) {
    AdInventory empty;
    empty.problems.push_back("the inventory " + file.string() + " is larger than " + std::to_string(kMaxFileBytes) +
                             " bytes");
    return empty;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A failed open is caught here; an empty file passes and is refused by Parse as not being a JSON
  // object.
  if (!in && !in.eof()) {
    AdInventory empty;
    empty.problems.push_back("the inventory " + file.string() + " cannot be read");
    return empty;
  }
  return Parse(text.str());
}

// The pointers lead into games, so they hold only while this inventory lives and its list is not
// changed.
std::vector<const PromotedGame*> AdInventory::WithVideo() const {
  std::vector<const PromotedGame*> out;
  for (const PromotedGame& g : games) {
    if (!g.video.empty()) out.push_back(&g);
  }
  return out;
}

}  // namespace wc::sdk
