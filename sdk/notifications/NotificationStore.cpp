/*
 * Saves a NotificationSchedule as JSON and reads it back. Save() turns channels and entries into
 * objects and writes the text in one durable step. Load() checks size, syntax and version first,
 * then parses the lists entry by entry and hands the result to Restore() in one go. The parse
 * helpers report bad data by throwing BadEntry, which ReadList() turns into a warning and a
 * skipped entry. The writing and parsing functions must agree on member names and ranges, or saved
 * entries are lost on the next run.
 */
#include "sdk/notifications/NotificationStore.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/DurableFile.h"
#include "engine/core/Log.h"
#include "engine/prefs/StoreFile.h"

namespace wc::notifications {
namespace {

using nlohmann::json;

// Load() accepts exactly this number, so raising it makes existing files count as unknown and be
// moved aside.
constexpr int kFormatVersion = 1;
constexpr std::int64_t kLatestFireTimeMs = NotificationSchedule::kLatestFireTimeMs;

// These words are part of the file format, and ParseImportance() compares against them. Changing
// one makes channels saved with the old word unreadable.
const char* ImportanceName(Importance i) {
  switch (i) {
    case Importance::None: return "none";
    case Importance::Low: return "low";
    case Importance::Default: return "default";
    case Importance::High: return "high";
  }
  return "default";
}

const char* VisibilityName(LockScreenVisibility v) {
  switch (v) {
    case LockScreenVisibility::Public: return "public";
    case LockScreenVisibility::Private: return "private";
    case LockScreenVisibility::Secret: return "secret";
  }
  return "public";
}

// Thrown for a single unusable entry; the text completes the "is skipped:" warning of ReadList(),
// which adds the full stop.
struct BadEntry : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The other readers go through here, so a missing member rejects the entry instead of taking a
// default. `object` must already be known to be a JSON object.
const json& Member(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) throw BadEntry(std::string("no \"") + name + "\"");
  return *it;
}
std::string Text(const json& object, const char* name) {
  const json& v = Member(object, name);
  if (!v.is_string()) throw BadEntry(std::string("\"") + name + "\" is not a text");
  return v.get<std::string>();
}
bool Flag(const json& object, const char* name) {
  const json& v = Member(object, name);
  if (!v.is_boolean()) throw BadEntry(std::string("\"") + name + "\" is not true or false");
  return v.get<bool>();
}
// Both bounds are allowed values. `high` must be below the largest 64-bit value, since high + 1 is
// computed. A number written with a fraction, such as 1.0, is refused.
std::int64_t Integer(const json& object, const char* name, std::int64_t low, std::int64_t high) {
  const json& v = Member(object, name);
  if (!v.is_number_integer()) throw BadEntry(std::string("\"") + name + "\" is not a whole number");
  // Compares large unsigned values before converting them, as they could wrap to a negative
  // number. With a high of 2147483647, 18446744073709551615 would turn into -1; here it becomes
  // 2147483648 and is refused as out of range.
  std::int64_t n = v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(high)
                       ? high + 1
                       : v.get<std::int64_t>();
  if (n < low || n > high) throw BadEntry(std::string("\"") + name + "\" is out of range");
  return n;
}

// Looks the word up through ImportanceName(), so the spelling lives in one place. A new enum value
// must be added to this list too, or it is saved but not read back.
Importance ParseImportance(const std::string& s) {
  for (Importance i : {Importance::None, Importance::Low, Importance::Default, Importance::High})
    if (s == ImportanceName(i)) return i;
  throw BadEntry("unknown importance \"" + s + "\"");
}
LockScreenVisibility ParseVisibility(const std::string& s) {
  for (auto v : {LockScreenVisibility::Public, LockScreenVisibility::Private, LockScreenVisibility::Secret})
    if (s == VisibilityName(v)) return v;
  throw BadEntry("unknown lock-screen visibility \"" + s + "\"");
}

json ChannelJson(const NotificationChannel& c) {
  return {{"id", c.id},
          {"name", c.name},
          {"description", c.description},
          {"importance", ImportanceName(c.importance)},
          {"can_bypass_dnd", c.canBypassDnd},
          {"can_show_badge", c.canShowBadge},
          {"enable_lights", c.enableLights},
          {"enable_vibration", c.enableVibration},
          {"vibration_pattern", c.vibrationPattern},
          {"lock_screen_visibility", VisibilityName(c.lockScreenVisibility)}};
}

NotificationChannel ParseChannel(const json& j) {
  if (!j.is_object()) throw BadEntry("not an object");
  NotificationChannel c;
  c.id = Text(j, "id");
  c.name = Text(j, "name");
  c.description = Text(j, "description");
  c.importance = ParseImportance(Text(j, "importance"));
  c.canBypassDnd = Flag(j, "can_bypass_dnd");
  c.canShowBadge = Flag(j, "can_show_badge");
  c.enableLights = Flag(j, "enable_lights");
  c.enableVibration = Flag(j, "enable_vibration");
  const json& pattern = Member(j, "vibration_pattern");
  // At most 64 steps, each from 0 to 60000 ms; one bad step rejects the whole channel.
  if (!pattern.is_array() || pattern.size() > 64) throw BadEntry("\"vibration_pattern\" is not a short list");
  for (const json& step : pattern) {
    if (!step.is_number_integer() || step.get<std::int64_t>() < 0 || step.get<std::int64_t>() > 60'000)
      throw BadEntry("\"vibration_pattern\" holds a bad duration");
    c.vibrationPattern.push_back(step.get<std::int64_t>());
  }
  c.lockScreenVisibility = ParseVisibility(Text(j, "lock_screen_visibility"));
  return c;
}

json EntryJson(const NotificationEntry& e) {
  const Notification& n = e.notification;
  // Whole milliseconds are stored, so a finer part of the fire time is dropped. The desktop
  // identifier is not written here, because only displayed entries have one; Save() adds it.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(n.fireTime.time_since_epoch()).count();
  return {{"id", e.id},
          {"channel", e.channel},
          {"title", n.title},
          {"text", n.text},
          {"small_icon", n.smallIcon},
          {"large_icon", n.largeIcon},
          {"fire_time_ms", static_cast<std::int64_t>(ms)},
          {"number", n.number},
          {"intent_data", n.intentData},
          {"auto_cancel", n.shouldAutoCancel}};
}

NotificationEntry ParseEntry(const json& j) {
  if (!j.is_object()) throw BadEntry("not an object");
  NotificationEntry e;
  // The range check makes the narrowing cast lossless and keeps out 0 and negative identifiers,
  // which the schedule does not hand out.
  e.id = static_cast<int>(Integer(j, "id", 1, std::numeric_limits<int>::max()));
  e.channel = Text(j, "channel");
  Notification& n = e.notification;
  n.title = Text(j, "title");
  n.text = Text(j, "text");
  n.smallIcon = Text(j, "small_icon");
  n.largeIcon = Text(j, "large_icon");
  // The upper limit is the one Add() clamps to, so the conversion to the clock's finer unit cannot
  // overflow and accepted times read back.
  n.fireTime = WallTime(std::chrono::duration_cast<WallClock::duration>(
      std::chrono::milliseconds(Integer(j, "fire_time_ms", 0, kLatestFireTimeMs))));
  n.number = static_cast<int>(Integer(j, "number", 0, std::numeric_limits<int>::max()));
  n.intentData = Text(j, "intent_data");
  n.shouldAutoCancel = Flag(j, "auto_cancel");
  return e;
}

// Reads a list member, keeping the entries that parse and warning about the others.
template <class T, class Parse>
std::vector<T> ReadList(const json& root, const char* name, const std::string& file, Parse parse) {
  std::vector<T> out;
  auto it = root.find(name);
  // A missing list counts as empty, without a warning.
  if (it == root.end()) return out;
  if (!it->is_array()) {
    Log::Warning(file + ": \"" + name + "\" is not a list; it is ignored.");
    return out;
  }
  for (std::size_t i = 0; i < it->size(); ++i) {
    try {
      out.push_back(parse((*it)[i]));
    } catch (const BadEntry& e) {
      Log::Warning(file + ": entry " + std::to_string(i) + " of \"" + name + "\" is skipped: " + e.what() + ".");
    }
  }
  return out;
}

// `why` follows the path in the sentence, as in "is not a notification file". A failed move is
// only logged, so loading never fails because of it.
void MoveAsideWithWarning(const std::filesystem::path& path, const std::string& why) {
  try {
    auto moved = prefs::MoveAside(path, std::chrono::system_clock::now());
    Log::Warning(path.string() + " " + why + "; it was moved to " + moved.string() +
                 " and notifications start empty.");
  } catch (const std::exception& e) {
    Log::Warning(path.string() + " " + why + " and cannot be moved aside (" + e.what() +
                 "); notifications start empty.");
  }
}

}  // namespace

NotificationStore::NotificationStore(std::filesystem::path dataDir) : path_(std::move(dataDir) / kFileName) {}

// Each early return leaves `schedule` untouched, so it is empty afterwards only if the caller
// passed an empty one.
void NotificationStore::Load(NotificationSchedule& schedule) const {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;
  const std::string file = path_.string();
  auto size = std::filesystem::file_size(path_, ec);
  // Checked before reading, so an oversized file is not pulled into memory.
  if (ec || size > kMaxFileBytes) {
    MoveAsideWithWarning(path_, ec ? "cannot be measured" : "is too large to be a notification file");
    return;
  }
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened ends up here and stays where it is, unlike one with unusable
  // content.
  if (!in && !in.eof()) {
    Log::Warning(file + " cannot be read; notifications start empty for this run.");
    return;
  }
  // With exceptions off, broken text gives a discarded value. An empty file takes this path as
  // well and is moved aside.
  json root = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) {
    MoveAsideWithWarning(path_, "is not a notification file");
    return;
  }
  auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion) {
    MoveAsideWithWarning(path_, "has an unknown format version");
    return;
  }

  std::map<std::string, NotificationChannel> channels;
  // When two channels share an id, the later one in the file wins.
  for (auto& c : ReadList<NotificationChannel>(root, "channels", file, ParseChannel)) channels[c.id] = c;
  // Entries whose time passed while the game was not running stay in this list; the next TakeDue()
  // picks them up.
  auto scheduled = ReadList<NotificationEntry>(root, "scheduled", file, ParseEntry);
  auto displayed = ReadList<DisplayedNotification>(root, "displayed", file, [](const json& j) {
    DisplayedNotification d{ParseEntry(j), std::nullopt};
    // The identifier is optional, as a notification may be saved before the desktop has shown it.
    // One that is present but invalid rejects the whole entry.
    if (j.contains("desktop_id"))
      d.desktopId = static_cast<std::uint32_t>(Integer(j, "desktop_id", 1, std::numeric_limits<std::uint32_t>::max()));
    return d;
  });
  // A missing or unusable counter costs nothing but this fallback to 1, since TakeId() steps over
  // identifiers still in use.
  int nextId = 1;
  if (auto it = root.find("next_id"); it != root.end() && it->is_number_integer() &&
                                      it->get<std::int64_t>() >= 1 &&
                                      it->get<std::int64_t>() <= std::numeric_limits<int>::max()) {
    nextId = static_cast<int>(it->get<std::int64_t>());
  }
  schedule.Restore(std::move(channels), std::move(scheduled), std::move(displayed), nextId);
}

bool NotificationStore::Save(const NotificationSchedule& schedule) const {
  json root = {{"version", kFormatVersion}, {"next_id", schedule.nextId()}};
  // The reference stays valid while further members are added to root, because the library keeps
  // an object's members in a std::map.
  json& channels = root["channels"] = json::array();
  for (auto& [id, c] : schedule.channels()) channels.push_back(ChannelJson(c));
  json& scheduled = root["scheduled"] = json::array();
  for (auto& e : schedule.scheduled()) scheduled.push_back(EntryJson(e));
  json& displayed = root["displayed"] = json::array();
  for (auto& d : schedule.displayed()) {
    json j = EntryJson(d.entry);
    if (d.desktopId) j["desktop_id"] = *d.desktopId;
    displayed.push_back(std::move(j));
  }
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw, and
  // one bad title would then stop the whole save.
  const std::string text = root.dump(1, ' ', false, json::error_handler_t::replace) + "\n";

  std::string error;
  // On failure the schedule in memory is unchanged, so a later Save() can write the same state.
  if (!WriteFileDurably(path_, text, error)) {
    Log::Warning("Notifications cannot be saved to " + path_.string() + ": " + error + ".");
    return false;
  }
  return true;
}

}  // namespace wc::notifications
