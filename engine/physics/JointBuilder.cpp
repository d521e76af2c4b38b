/*
 * Turns a joint component into a Bullet constraint and later pushes its angle limits into that
 * constraint. BuildConstraint forms one world-space frame from the joint's anchor and axes, then
 * expresses it relative to each body, so the poses at that moment become the rest pose.
 * ApplyJointLimits works on the result and uses the JointRecord to skip values already applied.
 * The record's `limitsApplied` must be cleared whenever a new constraint replaces the old one, or
 * the new one would keep Bullet's default limits.
 */
#include "engine/physics/JointBuilder.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/Rigidbody.h"

namespace wc::physics_detail {
namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }

// Vectors shorter than about 1e-6, and those whose squared length is NaN or infinite, give the
// fallback, so the result has unit length as long as the fallback does.
btVector3 Direction(Vector3 v, btVector3 fallback) {
  btVector3 d = ToBt(v);
  return std::isfinite(d.length2()) && d.length2() > 1e-12f ? d.normalized() : fallback;
}

// A rotation taking the frame's `primary` axis (0 x, 2 z) to `axis`, and its y axis as near `secondary`
// as the two allow.
btMatrix3x3 Basis(btVector3 axis, btVector3 secondary, int primary) {
  // Removes the part of `secondary` that lies along `axis`; this needs `axis` to have unit length.
  btVector3 y = secondary - axis * axis.dot(secondary);
  // The two directions are nearly parallel, so `secondary` says nothing about y and any
  // perpendicular serves.
  if (y.length2() < 1e-8f) {
    btVector3 p, q;
    btPlaneSpace1(axis, p, q);
    y = p;
  }
  y.normalize();
  btVector3 x, z;
  if (primary == 0) {
    x = axis;
    z = x.cross(y);
  } else {
    z = axis;
    x = y.cross(z);
  }
  // The constructor takes values row by row, so the three axes end up as columns. With primary 2,
  // axis (1, 0, 0) and secondary (0, 1, 0), x is (0, 0, -1).
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

float Radians(float degrees, float lo, float hi) {
  // NaN would pass through std::clamp unchanged, so any value that is not finite becomes the lower
  // bound.
  if (!std::isfinite(degrees)) degrees = lo;
  return std::clamp(degrees, lo, hi) * SIMD_PI / 180.0f;
}

}  // namespace

std::unique_ptr<btTypedConstraint> BuildConstraint(const Joint& joint, btRigidBody& own, btRigidBody* connected) {
  const Transform& t = joint.transform();
  btVector3 axis = Direction(t.rotation() * joint.axis, btVector3(1, 0, 0));
  btMatrix3x3 basis;
  if (auto* cj = dynamic_cast<const CharacterJoint*>(&joint)) {
    basis = Basis(axis, Direction(t.rotation() * cj->swingAxis, btVector3(0, 1, 0)), 0);
  } else {
    // Bullet's hinge turns about its frame's z axis, while the cone-twist constraint twists about
    // x.
    basis = Basis(axis, btVector3(0, 1, 0), dynamic_cast<const HingeJoint*>(&joint) ? 2 : 0);
  }
  btTransform anchorWorld(basis, ToBt(t.TransformPoint(joint.anchor)));
  btRigidBody& other = connected ? *connected : btTypedConstraint::getFixedBody();
  btTransform otherWorld = connected ? connected->getWorldTransform() : btTransform::getIdentity();
  btTransform connectedWorld = anchorWorld;
  if (!joint.autoConfigureConnectedAnchor) {
    const Rigidbody* cb = joint.connectedBody.Get();
    Vector3 p = cb ? cb->transform().TransformPoint(joint.connectedAnchor) : joint.connectedAnchor;
    // Only the origin is replaced. Both frames keep the same world rotation, so the current
    // relative orientation is still the rest one.
    connectedWorld.setOrigin(ToBt(p));
  }
  // Bullet's own body transforms are used, not the components', because a Bullet body sits at its
  // centre of mass. For an unrotated body at (0, 2, 0) and an anchor at (0, 3, 0), frameA's origin
  // is (0, 1, 0).
  btTransform frameA = own.getWorldTransform().inverse() * anchorWorld;
  btTransform frameB = otherWorld.inverse() * connectedWorld;

  if (dynamic_cast<const HingeJoint*>(&joint)) {
    return std::make_unique<btHingeConstraint>(own, other, frameA, frameB, /*useReferenceFrameA=*/false);
  }
  if (dynamic_cast<const CharacterJoint*>(&joint)) {
    return std::make_unique<btConeTwistConstraint>(own, other, frameA, frameB);
  }
  return std::make_unique<btFixedConstraint>(own, other, frameA, frameB);
}

void ApplyJointLimits(const Joint& joint, btTypedConstraint& constraint, JointRecord& rec) {
  if (auto* hj = dynamic_cast<const HingeJoint*>(&joint)) {
    float lo = hj->limitMin, hi = hj->limitMax;
    if (rec.limitsApplied && rec.useLimits == hj->useLimits && rec.limits[0] == lo && rec.limits[1] == hi) return;
    auto& hinge = static_cast<btHingeConstraint&>(constraint);
    if (hj->useLimits) {
      // Swapped limits are put in order: limitMin 30 and limitMax -10 give -10 to 30 degrees,
      // about -0.17 to 0.52 radians.
      float a = Radians(std::min(lo, hi), -180.0f, 180.0f), b = Radians(std::max(lo, hi), -180.0f, 180.0f);
      hinge.setLimit(a, b, /*softness=*/1.0f, /*biasFactor=*/0.3f, /*relaxationFactor=*/1.0f);
    } else {
      hinge.setLimit(1.0f, -1.0f);  // low above high: free
    }
    rec.useLimits = hj->useLimits;
    rec.limits[0] = lo;
    rec.limits[1] = hi;
  } else if (auto* cj = dynamic_cast<const CharacterJoint*>(&joint)) {
    // Signs are dropped below, so -40 acts as 40, and each span is held between 0.5 and 179
    // degrees. The record keeps the raw values, so later comparisons are against the fields as
    // written.
    float tw = cj->twistLimit, s1 = cj->swing1Limit, s2 = cj->swing2Limit;
    if (rec.limitsApplied && rec.limits[0] == tw && rec.limits[1] == s1 && rec.limits[2] == s2) return;
    auto& cone = static_cast<btConeTwistConstraint&>(constraint);
    // Bullet's first swing span turns about the frame's z axis, the second about y (the swing axis).
    cone.setLimit(Radians(std::fabs(s2), 0.5f, 179.0f), Radians(std::fabs(s1), 0.5f, 179.0f),
                  Radians(std::fabs(tw), 0.5f, 179.0f));
    rec.limits[0] = tw;
    rec.limits[1] = s1;
    rec.limits[2] = s2;
  }
  rec.limitsApplied = true;
}

}  // namespace wc::physics_detail
