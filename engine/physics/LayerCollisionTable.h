#pragma once
// Which physics layers meet which: colliders on two layers that do not meet never touch, never report
// triggers and never see each other in the broadphase. Layers are GameObject::layer, 0 to 31.
//
// Project file (assets/config/physics.json):
//
//   { "layers": { "Default": 0, "AttackPoint": 9, "AttackTarget": 10, ... },
//     "meet":   [ ["Default", "Default"], ["AttackPoint", "AttackTarget"], [12, "AttackTarget"] ] }
//
// "layers" names layers so that "meet" can use names; a pair may also give layer numbers. Pairs are
// symmetric; a layer meets itself only when listed with itself. Every pair not listed does not meet.
// Unknown keys, unknown names, numbers outside 0..31 and malformed pairs reject the whole file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wc {

class LayerCollisionTable {
 public:
  static constexpr int kLayerCount = 32;

  // The game's own table, the same as the shipped assets/config/physics.json.
  static LayerCollisionTable Default();
  static LayerCollisionTable AllMeet();
  static LayerCollisionTable NoneMeet() { return {}; }

  // Null with `error` set when the text is not a valid table.
  static std::optional<LayerCollisionTable> Parse(std::string_view json, std::string* error);
  // Reads a table file; a missing or invalid file logs an error naming it and gives Default().
  static LayerCollisionTable LoadOrDefault(const std::filesystem::path& path);

  bool Meets(int a, int b) const;
  void SetMeets(int a, int b, bool meets);
  // Bit i set when `layer` meets layer i; 0 for a layer outside 0..31.
  std::uint32_t MaskOf(int layer) const;
  // -1 when no layer has that name.
  int LayerByName(std::string_view name) const;
  const std::string& NameOf(int layer) const;

  bool operator==(const LayerCollisionTable&) const = default;

 private:
  std::array<std::uint32_t, kLayerCount> masks_{};
  std::array<std::string, kLayerCount> names_{};
};

}  // namespace wc
