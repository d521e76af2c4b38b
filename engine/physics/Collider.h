#pragma once
// Colliders: box, sphere and capsule shapes placed by their object's transform (world scale applies).
//
// A collider belongs to the nearest Rigidbody on its object or up the hierarchy; without one it is a static
// collider that still follows its transform when game code moves it. A trigger collider has no physical
// response: it reports OnTriggerEnter / OnTriggerExit (see PhysicsWorld.h) for every collider it starts or
// stops overlapping, and a pair meets only when the layer table says its two layers do. A trigger, and a
// collider without a body, meets others as its own object's layer; the solid colliders of a body make one
// shape that meets others as the layer of the body's object.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Bounds.h"

namespace wc {

template <class T>
class FieldTable;
class Rigidbody;

namespace physics_detail {
struct ColliderRecord;
}

// What a collider's shape is, in its own object's space before scale.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 center{};
  Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;    // sphere, capsule
  float height = 2.0f;    // capsule, end to end
  int direction = 1;      // capsule axis: 0 x, 1 y, 2 z
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
 public:
  bool isTrigger = false;

  // The body this collider moves with: a Rigidbody on its own object, else the nearest one up the
  // hierarchy; null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape as its transform places it now.
  Bounds bounds() const;
  virtual ColliderShape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  physics_detail::ColliderRecord* record_ = nullptr;
};

class BoxCollider final : public Collider {
 public:
  Vector3 center{};
  Vector3 size{1, 1, 1};
  static void Fields(FieldTable<BoxCollider>& t);
  ColliderShape shape() const override;
};

class SphereCollider final : public Collider {
 public:
  Vector3 center{};
  float radius = 0.5f;
  static void Fields(FieldTable<SphereCollider>& t);
  ColliderShape shape() const override;
};

class CapsuleCollider final : public Collider {
 public:
  Vector3 center{};
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // 0 x, 1 y, 2 z; other values are treated as y with a warning
  static void Fields(FieldTable<CapsuleCollider>& t);
  ColliderShape shape() const override;
};

}  // namespace wc
