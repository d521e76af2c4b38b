/*
 * Lists the joints' editable fields by name and enters or withdraws a joint from the physics world
 * as it is enabled or disabled. The constraint itself is made elsewhere, from these fields.
 */
#include "engine/physics/Joints.h"

#include "engine/core/Context.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

namespace {
// A template because each joint type has its own FieldTable type, though the shared members all
// come from Joint.
template <class J>
void JointFields(FieldTable<J>& t) {
  t.Field("connectedBody", &J::connectedBody)
      .Field("anchor", &J::anchor)
      .Field("axis", &J::axis)
      .Field("autoConfigureConnectedAnchor", &J::autoConfigureConnectedAnchor)
      .Field("connectedAnchor", &J::connectedAnchor)
      .Field("enableCollision", &J::enableCollision);
}
}  // namespace

void HingeJoint::Fields(FieldTable<HingeJoint>& t) {
  JointFields(t);
  t.Field("useLimits", &HingeJoint::useLimits)
      .Field("limitMin", &HingeJoint::limitMin)
      .Field("limitMax", &HingeJoint::limitMax);
}

void CharacterJoint::Fields(FieldTable<CharacterJoint>& t) {
  JointFields(t);
  t.Field("swingAxis", &CharacterJoint::swingAxis)
      .Field("twistLimit", &CharacterJoint::twistLimit)
      .Field("swing1Limit", &CharacterJoint::swing1Limit)
      .Field("swing2Limit", &CharacterJoint::swing2Limit);
}

void FixedJoint::Fields(FieldTable<FixedJoint>& t) { JointFields(t); }

// Without a PhysicsWorld in the current context this does nothing, and the joint stays
// unregistered.
void Joint::OnEnable() {
  if (auto* world = Context::FindInCurrent<PhysicsWorld>()) world->Add(*this);
}

void Joint::OnDisable() {
  if (auto* world = Context::FindInCurrent<PhysicsWorld>()) world->Remove(*this);
}

}  // namespace wc
