#pragma once
// Joints between the Rigidbody on their own object and `connectedBody` (or the world when it is empty).
//
// `anchor` and `axis` are in the joint object's local space. With `autoConfigureConnectedAnchor` the
// connected body's anchor is wherever the anchor is when the joint is made, so the scene's placement is the
// rest pose; otherwise `connectedAnchor` is in the connected body's local space (world space without one).
// Angles are degrees. Changing the anchor, axis or connected body at run time re-makes the joint with the
// bodies' poses of that moment; limits take effect on the next step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace wc {

template <class T>
class FieldTable;
class Rigidbody;

namespace physics_detail {
struct JointRecord;
}

class Joint : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  Vector3 anchor{};
  Vector3 axis{1, 0, 0};
  bool autoConfigureConnectedAnchor = true;
  Vector3 connectedAnchor{};
  // Whether the two joined bodies still collide with each other.
  bool enableCollision = false;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  physics_detail::JointRecord* record_ = nullptr;
};

// Turns about `axis` only; with `useLimits` the angle stays within [limitMin, limitMax].
class HingeJoint final : public Joint {
 public:
  bool useLimits = false;
  float limitMin = 0.0f;
  float limitMax = 0.0f;
  static void Fields(FieldTable<HingeJoint>& t);
};

// A ball joint with a cone: twists about `axis` by at most ±twistLimit, swings about `swingAxis` by at most
// ±swing1Limit and about the third axis by at most ±swing2Limit.
class CharacterJoint final : public Joint {
 public:
  Vector3 swingAxis{0, 1, 0};
  float twistLimit = 20.0f;
  float swing1Limit = 40.0f;
  float swing2Limit = 40.0f;
  static void Fields(FieldTable<CharacterJoint>& t);
};

// Holds the two bodies in their relative pose.
class FixedJoint final : public Joint {
 public:
  static void Fields(FieldTable<FixedJoint>& t);
};

}  // namespace wc
