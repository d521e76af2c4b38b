#pragma once
// A customer of the result scene: plays its success motion with the fish in its hands, or one of its two
// failure motions, chosen at random, with empty hands.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class CustomerResult : public Behaviour {
 public:
  static constexpr const char* ANIM_SUCCESS = "Success";
  const std::vector<std::string> ANIM_FAILURE{"Failure", "Failure2"};

  static void Fields(FieldTable<CustomerResult>& t) {
    t.Field("_animator", &CustomerResult::_animator);
    t.Field("_fishPoint", &CustomerResult::_fishPoint);
    t.Field("_fishPointNode", &CustomerResult::_fishPointNode);
  }

  // Switches to the reaction at once and puts `fish` (may be null) into the customer's hands at unit scale.
  void PlayMotion(bool isSuccess, Transform* fish);

  Ref<Animator> _animator;
  Ref<Transform> _fishPoint;
  // A node of the customer's model to hold the fish by, so it moves with the motion; `_fishPoint` when the
  // model has no node of that name.
  std::string _fishPointNode;

 private:
  Transform* FishPoint() const;
};

}  // namespace wc
