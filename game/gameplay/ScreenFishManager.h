#pragma once
// The trigger volume over the visible band of water. A living fish that swims out of it reappears 5 units
// on the other side of the volume's centre, at the same height and depth, still heading the same way.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class ScreenFishManager : public Behaviour {
 public:
  static constexpr float WRAP_OFFSET = 5.0f;

  static void Fields(FieldTable<ScreenFishManager>&) {}

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  Ref<Transform> _transform;
};

}  // namespace wc
