/*
 * Keeps, for each of 32 layers, a bit mask of the layers it meets, along with optional layer
 * names. A table comes from the built-in lists or from JSON, and both routes fill in the names
 * first, because the pairs are looked up by name, and then set bits through SetMeets. SetMeets
 * writes both directions, so the masks stay symmetric. Parse stops at the first mistake and
 * returns no table, and LoadOrDefault then logs the reason and uses the built-in one.
 */
#include "engine/physics/LayerCollisionTable.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace wc {
namespace {

// Kept identical to assets/config/physics.json, so a build without the file behaves the same. A list rather
// than the file's JSON: the table is made at every start, before the first frame.
// Solid layers (the arm, the stick, scenery) meet each other; the stick tip meets living fish, and so does
// the screen-area volume; the screen's edges meet only the hand that holds the stick (the rest of the arm is
// on Ragdoll and may pass below the screen); struck fish, UI and markers meet nothing.
struct NamedLayer {
  const char* name;
  int layer;
};
// The number decides the slot, so the order here is free. Layers 3, 7 and 16 to 31 have no name.
constexpr NamedLayer kDefaultLayers[] = {
    {"Default", 0},      {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
    {"UI", 5},           {"Ragdoll", 8},       {"AttackPoint", 9},    {"AttackTarget", 10},
    {"DiedTarget", 11},  {"RenderArea", 12},   {"Stick", 13},         {"RenderTextureTarget", 14},
    {"Marker", 15},      {"ScreenEdge", 6},
};
// Each pair is listed once, in either order. Both names must appear in kDefaultLayers: an unknown
// one becomes -1, which SetMeets ignores without a message.
constexpr const char* kDefaultMeetings[][2] = {
    {"Default", "Default"}, {"Default", "TransparentFX"}, {"Default", "Ignore Raycast"}, {"Default", "Water"},
    {"Default", "Ragdoll"}, {"Default", "Stick"},
    {"TransparentFX", "TransparentFX"}, {"TransparentFX", "Ignore Raycast"}, {"TransparentFX", "Water"},
    {"TransparentFX", "Ragdoll"}, {"TransparentFX", "Stick"},
    {"Ignore Raycast", "Ignore Raycast"}, {"Ignore Raycast", "Water"}, {"Ignore Raycast", "Ragdoll"},
    {"Ignore Raycast", "Stick"},
    {"Water", "Water"}, {"Water", "Ragdoll"}, {"Water", "Stick"},
    {"Ragdoll", "Ragdoll"}, {"Ragdoll", "Stick"},
    {"Stick", "Stick"},
    {"AttackPoint", "AttackTarget"},
    {"RenderArea", "AttackTarget"},
    {"ScreenEdge", "Stick"},
};

// A table file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

// Guards both the array index and the shift, since shifting a 32-bit value by a negative count or
// by 32 or more is undefined.
bool ValidLayer(int layer) { return layer >= 0 && layer < LayerCollisionTable::kLayerCount; }

}  // namespace

LayerCollisionTable LayerCollisionTable::Default() {
  // Built once, on first use; callers get a copy, so changing theirs leaves this one alone.
  static const LayerCollisionTable table = [] {
    LayerCollisionTable t;
    for (const NamedLayer& named : kDefaultLayers) t.names_[static_cast<std::size_t>(named.layer)] = named.name;
    for (const auto& pair : kDefaultMeetings) t.SetMeets(t.LayerByName(pair[0]), t.LayerByName(pair[1]), true);
    return t;
  }();
  return table;
}

// Leaves every name empty, so LayerByName finds nothing in this table.
LayerCollisionTable LayerCollisionTable::AllMeet() {
  LayerCollisionTable t;
  t.masks_.fill(0xFFFFFFFFu);
  return t;
}

// The shift binds tighter than `&`, so this tests bit b of a's mask. In the default table layer 10
// meets 9 and 12, so its mask is 512 + 4096 = 4608.
bool LayerCollisionTable::Meets(int a, int b) const {
  return ValidLayer(a) && ValidLayer(b) && (masks_[static_cast<std::size_t>(a)] >> b & 1u) != 0;
}

// A layer outside the range changes nothing. With a equal to b, the same bit is simply written
// twice.
void LayerCollisionTable::SetMeets(int a, int b, bool meets) {
  if (!ValidLayer(a) || !ValidLayer(b)) return;
  auto set = [meets](std::uint32_t& mask, int bit) {
    if (meets) {
      mask |= 1u << bit;
    } else {
      mask &= ~(1u << bit);
    }
  };
  set(masks_[static_cast<std::size_t>(a)], b);
  set(masks_[static_cast<std::size_t>(b)], a);
}

std::uint32_t LayerCollisionTable::MaskOf(int layer) const {
  return ValidLayer(layer) ? masks_[static_cast<std::size_t>(layer)] : 0u;
}

int LayerCollisionTable::LayerByName(std::string_view name) const {
  for (int i = 0; i < kLayerCount; ++i) {
    // Unnamed slots are skipped, so looking up an empty name gives -1 and not the first unnamed
    // layer.
    if (!names_[static_cast<std::size_t>(i)].empty() && names_[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

const std::string& LayerCollisionTable::NameOf(int layer) const {
  // A static string gives the returned reference something lasting to refer to when the layer is
  // out of range.
  static const std::string none;
  return ValidLayer(layer) ? names_[static_cast<std::size_t>(layer)] : none;
}

std::optional<LayerCollisionTable> LayerCollisionTable::Parse(std::string_view text, std::string* error) {
  auto fail = [error](std::string message) -> std::optional<LayerCollisionTable> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  // With exceptions off, bad JSON comes back as a discarded value, which is tested next.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("expected an object with \"layers\" and \"meet\"");
  for (auto& [key, value] : doc.items()) {
    if (key != "layers" && key != "meet") return fail("unknown key \"" + key + "\"");
  }

  LayerCollisionTable table;
  // Both keys are optional: `{}` is a valid table in which nothing is named and nothing meets.
  if (doc.contains("layers")) {
    const auto& layers = doc["layers"];
    if (!layers.is_object()) return fail("\"layers\" must be an object of name: number");
    for (auto& [name, number] : layers.items()) {
      if (name.empty()) return fail("a layer name is empty");
      // A number written as 9.0 is refused too, because the JSON library stores it as floating
      // point.
      if (!number.is_number_integer()) return fail("layer \"" + name + "\" must be a whole number");
      auto n = number.get<std::int64_t>();
      if (n < 0 || n >= kLayerCount) return fail("layer \"" + name + "\" is " + std::to_string(n) + ", not 0..31");
      auto& slot = table.names_[static_cast<std::size_t>(n)];
      // Two names for one number are an error: {"A": 3, "B": 3} fails with "layer 3 is named
      // twice".
      if (!slot.empty()) return fail("layer " + std::to_string(n) + " is named twice");
      slot = name;
    }
  }

  // Gives the layer number, or -1 with the reason in `why`. A number needs no entry in "layers"; a
  // name does.
  auto layerOf = [&table](const nlohmann::json& v, std::string& why) -> int {
    if (v.is_number_integer()) {
      auto n = v.get<std::int64_t>();
      if (n >= 0 && n < kLayerCount) return static_cast<int>(n);
      why = "layer " + std::to_string(n) + " is not 0..31";
      return -1;
    }
    if (v.is_string()) {
      int n = table.LayerByName(v.get<std::string>());
      if (n < 0) why = "unknown layer name \"" + v.get<std::string>() + "\"";
      return n;
    }
    why = "a layer must be a name or a number";
    return -1;
  };

  // Handled after "layers" wherever the two keys stand in the file, because pairs may use those
  // names.
  if (doc.contains("meet")) {
    const auto& meet = doc["meet"];
    if (!meet.is_array()) return fail("\"meet\" must be an array of [layer, layer] pairs");
    for (std::size_t i = 0; i < meet.size(); ++i) {
      const auto& pair = meet[i];
      // Entries are counted from 0 in the messages.
      std::string where = "\"meet\" entry " + std::to_string(i) + ": ";
      if (!pair.is_array() || pair.size() != 2) return fail(where + "expected [layer, layer]");
      std::string why;
      int a = layerOf(pair[0], why);
      if (a < 0) return fail(where + why);
      int b = layerOf(pair[1], why);
      if (b < 0) return fail(where + why);
      table.SetMeets(a, b, true);
    }
  }
  return table;
}

// Every failure path returns the whole built-in table, never a partly read one.
LayerCollisionTable LayerCollisionTable::LoadOrDefault(const std::filesystem::path& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    Log::Error("Physics layer table " + path.string() + " could not be read (" + ec.message() +
               "); using the built-in table.");
    return Default();
  }
  // Checked before reading, so an oversized file is never loaded into memory. Exactly 1048576
  // bytes still passes.
  if (size > kMaxFileBytes) {
    Log::Error("Physics layer table " + path.string() + " is too large (" + std::to_string(size) +
               " bytes); using the built-in table.");
    return Default();
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    Log::Error("Physics layer table " + path.string() + " could not be read; using the built-in table.");
    return Default();
  }
  std::string error;
  // An empty file ends up here as well: it is not valid JSON, so the built-in table is used.
  auto table = Parse(text.str(), &error);
  if (!table) {
    Log::Error("Physics layer table " + path.string() + " is invalid: " + error + "; using the built-in table.");
    return Default();
  }
  return *table;
}

}  // namespace wc
