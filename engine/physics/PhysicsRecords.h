#pragma once
// What the physics world keeps per component. Bullet types are only named here; their definitions stay in
// the world's implementation file.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ShapeMath.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btCompoundShape;
class btTypedConstraint;

namespace wc {
class Rigidbody;
class Joint;
}  // namespace wc

namespace wc::physics_detail {

struct BodyRecord;

// A pose without scale: where a shape sits relative to its body, or in the world.
struct Pose {
  Vector3 position{};
  Quaternion rotation{};
};

struct ColliderRecord {
  std::uint64_t id = 0;
  // The world drops the record in the collider's OnDisable, which every destruction path sends first.
  Collider* collider = nullptr;
  Ref<Collider> ref;

  // The shape as last built, to notice edits of the collider's fields or its object's scale.
  ColliderShape builtShape;
  Vector3 builtScale{};
  ScaledShape scaled;
  std::unique_ptr<btCollisionShape> shape;

  // A trigger, or a collider without a body, is an object of its own in the world.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  // A solid collider of a body is a child of the body's compound shape.
  BodyRecord* body = nullptr;
  bool inCompound = false;
  int childIndex = -1;
  Pose offset;  // relative to the body's object, unscaled

  int layer = 0;
  bool isTrigger = false;
  unsigned version = 0;
  const Transform* parent = nullptr;
  bool placed = false;
  bool warnedShape = false;
  bool warnedLayer = false;
  bool warnedPose = false;
};

struct BodyRecord {
  std::uint64_t id = 0;
  Rigidbody* rigidbody = nullptr;
  Ref<Rigidbody> ref;

  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> empty;
  std::vector<ColliderRecord*> children;
  bool compoundDirty = true;
  bool inWorld = false;
  // Centre of mass in the object's unscaled frame; the Bullet body sits there.
  Vector3 centerOfMass{};

  // What was applied to the Bullet body, to notice field edits.
  bool applied = false;
  float mass = 0;
  float drag = -1;
  float angularDrag = -1;
  bool useGravity = false;
  bool isKinematic = false;
  int constraints = -1;
  int layer = 0;

  unsigned version = 0;
  const Transform* parent = nullptr;
  bool placed = false;
  int depth = -1;  // hierarchy depth, so parents' poses are written back before their children's
  bool warnedPose = false;
  bool warnedInput = false;
};

struct JointRecord {
  std::uint64_t id = 0;
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;
  bool dirty = true;
  // The settings the constraint was made with.
  ObjectId connectedId;
  Vector3 anchor{}, axis{}, connectedAnchor{}, swingAxis{};
  bool autoConfigure = true;
  bool enableCollision = false;
  // Limits last applied.
  float limits[3] = {0, 0, 0};
  bool useLimits = false;
  bool limitsApplied = false;
  bool warned = false;
};

}  // namespace wc::physics_detail
