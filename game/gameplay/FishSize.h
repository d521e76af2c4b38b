#pragma once
// Scales a fish model from a size and a unit: metres as given, centimetres divided by 100.
#include <array>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class FishSize : public Behaviour {
 public:
  enum class Unit { Metre = 1, Centimetre = 2 };

  static void Fields(FieldTable<FishSize>& t) {
    t.Field("unit", &FishSize::unit);
    t.Field("size", &FishSize::size);
  }

  void Start() override;

  Unit unit = Unit::Metre;
  float size = 1.0f;
};

}  // namespace wc

namespace wc {
template <>
struct EnumNames<FishSize::Unit> {
  static constexpr std::array<std::pair<const char*, FishSize::Unit>, 2> values{
      {{"Metre", FishSize::Unit::Metre}, {"Centimetre", FishSize::Unit::Centimetre}}};
};
}  // namespace wc
