// Joints: a constraint between two bodies, rebuilt when the joint's settings or bodies change.
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"
#include "engine/physics/JointBuilder.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"

namespace wc {

// The world holds a plain pointer to the constraint, so it must be removed there before it is
// freed. Setting `dirty` makes the next successful SyncJoint build a new one.
void PhysicsWorld::Impl::DropConstraint(JointRecord& j) {
  if (j.constraint) world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
  j.dirty = true;
  j.limitsApplied = false;
}

void PhysicsWorld::Impl::SyncJoint(JointRecord& j) {
  Joint& joint = *j.joint;
  auto own = bodyByObject.find(&joint.gameObject());
  BodyRecord* a = own == bodyByObject.end() ? nullptr : own->second;
  Rigidbody* connected = joint.connectedBody.Get();
  BodyRecord* b = connected ? connected->record_ : nullptr;
  // No constraint can exist without an own body, while the connected body has no record yet, or
  // when both ends are the same body. An empty connectedBody is fine: `b` stays null and the joint
  // holds to the world.
  if (!a || (connected && !b) || a == b) {
    if (j.constraint) DropConstraint(j);
    if (!a && !j.warned) {
      Log::Warning(Describe(joint) + " needs a Rigidbody on the same object; it does nothing until it has one.");
      j.warned = true;
    }
    return;
  }
  // The id is compared as well as the record pointer, so a different Rigidbody is noticed even if
  // its record has the same address.
  bool changed = j.dirty || a != j.a || b != j.b || joint.connectedBody.Id() != j.connectedId ||
                 !(joint.anchor == j.anchor) || !(joint.axis == j.axis) ||
                 !(joint.connectedAnchor == j.connectedAnchor) ||
                 joint.autoConfigureConnectedAnchor != j.autoConfigure || joint.enableCollision != j.enableCollision;
  if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) changed = changed || !(cj->swingAxis == j.swingAxis);
  if (changed) {
    // The assignment below destroys the old constraint, so the world has to let go of it first.
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint = BuildConstraint(joint, *a->body, b ? b->body.get() : nullptr);
    j.a = a;
    j.b = b;
    j.connectedId = joint.connectedBody.Id();
    j.anchor = joint.anchor;
    j.axis = joint.axis;
    j.connectedAnchor = joint.connectedAnchor;
    j.autoConfigure = joint.autoConfigureConnectedAnchor;
    j.enableCollision = joint.enableCollision;
    if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) j.swingAxis = cj->swingAxis;
    j.dirty = false;
    j.limitsApplied = false;
    // Bullet's second argument disables collisions between the linked bodies, hence the negation.
    if (j.constraint) world->addConstraint(j.constraint.get(), !joint.enableCollision);
    // A sleeping body would not react to the new constraint.
    a->body->activate(true);
    if (b) b->body->activate(true);
  }
  // Runs outside the rebuild, so editing only a limit keeps the constraint and its rest pose.
  if (j.constraint) ApplyJointLimits(joint, *j.constraint, j);
}

}  // namespace wc
