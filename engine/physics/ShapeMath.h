#pragma once
// A collider's shape with its object's world scale applied, in the object's unscaled frame. Shared by the
// bounds of a collider and the physics engine's shapes, so both agree.
#include "engine/physics/Collider.h"

namespace wc::physics_detail {

// Shapes never shrink below this, so a zero scale or size still gives a well-formed shape.
inline constexpr float kMinDimension = 1e-4f;

struct ScaledShape {
  ColliderShape::Kind kind = ColliderShape::Kind::Box;
  Vector3 center{};       // offset from the object's origin, scaled, in the object's rotation
  Vector3 halfExtents{};  // box
  float radius = 0;       // sphere, capsule
  float halfSegment = 0;  // capsule: half the distance between its two cap centres
  int direction = 1;      // capsule axis
};

// False when the shape or scale holds a value that is not finite, or a negative size; the shape is then
// built from the smallest dimensions instead.
bool ScaleShape(const ColliderShape& shape, Vector3 lossyScale, ScaledShape& out);
float Volume(const ScaledShape& s);
// World-space box of the scaled shape placed at `position` / `rotation` (the object's pose).
Bounds WorldBounds(const ScaledShape& s, Vector3 position, Quaternion rotation);

}  // namespace wc::physics_detail
