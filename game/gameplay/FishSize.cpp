/*
 * Sets one uniform scale at start, so size 50 in centimetres gives a scale of 0.5.
 */
#include "game/gameplay/FishSize.h"

#include "engine/core/Transform.h"

namespace wc {

void FishSize::Start() {
  switch (unit) {
    case Unit::Metre: transform().SetLocalScale({size, size, size}); break;
    case Unit::Centimetre: transform().SetLocalScale(Vector3{size, size, size} / 100.0f); break;
  }
}

}  // namespace wc
