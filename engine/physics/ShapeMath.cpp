/*
 * Turns a collider's shape and its object's scale into a shape in world units, then measures it.
 * ScaleShape produces the ScaledShape that Volume and WorldBounds read, so neither of those
 * applies scale again. The functions share no state, and bad input still yields a shape with
 * finite fallback values.
 */
#include "engine/physics/ShapeMath.h"

#include <cmath>

namespace wc::physics_detail {
namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Drops the sign and enforces a minimum, so a flat, mirrored or NaN size never gives a zero or
// negative dimension.
float Dim(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinDimension) : kMinDimension; }
float Component(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// Fills `out` even when it returns false; the result only tells whether the input was valid.
bool ScaleShape(const ColliderShape& shape, Vector3 scale, ScaledShape& out) {
  bool valid = Finite(shape.center) && Finite(scale);
  Vector3 s = Finite(scale) ? Vector3{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)} : Vector3::one();
  out = {};
  out.kind = shape.kind;
  // The centre uses the signed scale while sizes use its absolute value: a centre at x = 1 under a
  // scale of -2 moves to -2, but the shape does not turn inside out.
  out.center = Finite(shape.center) ? Vector3::Scale(shape.center, Finite(scale) ? scale : Vector3::one())
                                    : Vector3::zero();
  switch (shape.kind) {
    case ColliderShape::Kind::Box:
      valid = valid && Finite(shape.size) && shape.size.x >= 0 && shape.size.y >= 0 && shape.size.z >= 0;
      out.halfExtents = {Dim(shape.size.x * s.x * 0.5f), Dim(shape.size.y * s.y * 0.5f),
                         Dim(shape.size.z * s.z * 0.5f)};
      break;
    case ColliderShape::Kind::Sphere:
      valid = valid && std::isfinite(shape.radius) && shape.radius >= 0;
      // A sphere stays round by taking the largest axis: radius 0.5 under (1, 3, 2) becomes 1.5.
      out.radius = Dim(shape.radius * std::max({s.x, s.y, s.z}));
      break;
    case ColliderShape::Kind::Capsule: {
      valid = valid && std::isfinite(shape.radius) && shape.radius >= 0 && std::isfinite(shape.height) &&
              shape.height >= 0 && shape.direction >= 0 && shape.direction <= 2;
      int axis = shape.direction >= 0 && shape.direction <= 2 ? shape.direction : 1;
      float across = 0;
      // The radius follows the larger of the two scales across the axis.
      for (int i = 0; i < 3; ++i) {
        if (i != axis) across = std::max(across, Component(s, i));
      }
      out.direction = axis;
      out.radius = Dim(shape.radius * across);
      float length = std::isfinite(shape.height) ? std::fabs(shape.height) * Component(s, axis) : 0.0f;
      // Height includes both round ends: height 2 with radius 0.5 leaves a half segment of 0.5.
      // Height 0.8 would give -0.1, so it stops at 0 and the capsule is a sphere.
      out.halfSegment = std::max(0.0f, length * 0.5f - out.radius);
      break;
    }
  }
  return valid;
}

float Volume(const ScaledShape& s) {
  constexpr float kPi = 3.14159265f;
  switch (s.kind) {
    case ColliderShape::Kind::Box: return 8.0f * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ColliderShape::Kind::Sphere: return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    case ColliderShape::Kind::Capsule:
      // A cylinder plus two half spheres, which make one whole sphere.
      return kPi * s.radius * s.radius * (2.0f * s.halfSegment) + 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
  }
  return 0;
}

Bounds WorldBounds(const ScaledShape& s, Vector3 position, Quaternion rotation) {
  Bounds b;
  b.center = position + rotation * s.center;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 ax = rotation * Vector3{s.halfExtents.x, 0, 0};
      Vector3 ay = rotation * Vector3{0, s.halfExtents.y, 0};
      Vector3 az = rotation * Vector3{0, 0, s.halfExtents.z};
      // Adding the absolute parts of the three turned half axes gives the tightest upright box: a
      // unit half-extent cube turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
      b.extents = {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                   std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
      break;
    }
    case ColliderShape::Kind::Sphere: b.extents = {s.radius, s.radius, s.radius}; break;
    case ColliderShape::Kind::Capsule: {
      Vector3 local = s.direction == 0 ? Vector3::right() : s.direction == 1 ? Vector3::up() : Vector3::forward();
      Vector3 axis = rotation * local * s.halfSegment;
      // The segment's ends lie at plus and minus `axis`, and the radius extends them equally in
      // every direction.
      b.extents = {std::fabs(axis.x) + s.radius, std::fabs(axis.y) + s.radius, std::fabs(axis.z) + s.radius};
      break;
    }
  }
  return b;
}

}  // namespace wc::physics_detail
