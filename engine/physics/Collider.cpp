/*
 * Registers colliders with the current physics world while they are enabled, and describes each
 * kind's geometry as a plain ColliderShape. The shape is read from the public fields on each call
 * and carries no scale; bounds() applies the transform's scale, then its position and rotation.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeMath.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

void BoxCollider::Fields(FieldTable<BoxCollider>& t) {
  t.Field("isTrigger", &BoxCollider::isTrigger).Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

void SphereCollider::Fields(FieldTable<SphereCollider>& t) {
  t.Field("isTrigger", &SphereCollider::isTrigger)
      .Field("center", &SphereCollider::center)
      .Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Fields(FieldTable<CapsuleCollider>& t) {
  t.Field("isTrigger", &CapsuleCollider::isTrigger)
      .Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

void Collider::OnEnable() {
  // Without a physics world in the current context, enabling does nothing and the collider stays
  // unregistered.
  if (auto* world = Context::FindInCurrent<PhysicsWorld>()) world->Add(*this);
}

void Collider::OnDisable() {
  if (auto* world = Context::FindInCurrent<PhysicsWorld>()) world->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

Bounds Collider::bounds() const {
  // Works from the fields and transform alone, so it needs no registration with a world.
  physics_detail::ScaledShape scaled;
  physics_detail::ScaleShape(shape(), transform().lossyScale(), scaled);
  return physics_detail::WorldBounds(scaled, transform().position(), transform().rotation());
}

ColliderShape BoxCollider::shape() const {
  // Radius, height and direction keep their defaults, so two boxes compare equal exactly when
  // centre and size match.
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // Copied unchecked, so values outside 0 to 2 reach whoever reads the shape.
  s.direction = direction;
  return s;
}

}  // namespace wc
