#pragma once
// The arm's bodies, for the controller that turns the left shoulder.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class PlayerModel : public Behaviour {
 public:
  static void Fields(FieldTable<PlayerModel>& t) {
    t.Field("ShoulderLeft", &PlayerModel::ShoulderLeft);
    t.Field("ShoulderRight", &PlayerModel::ShoulderRight);
    t.Field("ElbowLeft", &PlayerModel::ElbowLeft);
    t.Field("ElbowRight", &PlayerModel::ElbowRight);
    t.Field("HandLeft", &PlayerModel::HandLeft);
    t.Field("HandRight", &PlayerModel::HandRight);
  }

  // From the left shoulder's body to the left hand's body, world units; zero when either is missing.
  Vector3 ArmLeftVec() const {
    if (!HandLeft || !ShoulderLeft) return Vector3::zero();
    return HandLeft->transform().position() - ShoulderLeft->transform().position();
  }

  Ref<Rigidbody> ShoulderLeft, ShoulderRight, ElbowLeft, ElbowRight, HandLeft, HandRight;
};

}  // namespace wc
