#pragma once
// What the UI needs from a camera: world <-> screen. Screen points are pixels, x right, y up, origin at the
// bottom-left of the window; WorldToScreenPoint's z is the distance in front of the camera along its forward
// axis (negative behind it). The renderer's camera implements this; the two plain projectors below serve
// headless runs and tests.
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace wc {

class ScreenProjector {
 public:
  virtual ~ScreenProjector() = default;
  virtual Vector3 WorldToScreenPoint(Vector3 world) const = 0;
  virtual Ray ScreenPointToRay(Vector2 screen) const = 0;
  virtual Vector2 ScreenSize() const = 0;
};

// A camera pose plus a lens, with the conventions of the world: left-handed, y up, looking along +z of its
// rotation.
class PoseProjector : public ScreenProjector {
 public:
  Vector3 position;
  Quaternion rotation;
  Vector2 screenSize{540, 960};

  Vector2 ScreenSize() const override { return screenSize; }

 protected:
  // Camera-space point (x right, y up, z forward) of a world point.
  Vector3 ToView(Vector3 world) const { return Quaternion::Inverse(rotation) * (world - position); }
  Vector3 FromViewDirection(Vector3 v) const { return rotation * v; }
  float Aspect() const { return screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f; }
};

class PerspectiveProjector final : public PoseProjector {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees

  Vector3 WorldToScreenPoint(Vector3 world) const override {
    Vector3 v = ToView(world);
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Points behind the camera mirror through it, as a real projection does; z tells the caller.
    float z = std::fabs(v.z) < 1e-6f ? 1e-6f : v.z;
    float nx = v.x / (z * t * Aspect());
    float ny = v.y / (z * t);
    return {(nx + 1) * 0.5f * screenSize.x, (ny + 1) * 0.5f * screenSize.y, v.z};
  }
  Ray ScreenPointToRay(Vector2 screen) const override {
    float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float nx = screenSize.x > 0 ? screen.x / screenSize.x * 2 - 1 : 0;
    float ny = screenSize.y > 0 ? screen.y / screenSize.y * 2 - 1 : 0;
    return Ray(position, FromViewDirection({nx * t * Aspect(), ny * t, 1}));
  }
};

class OrthographicProjector final : public PoseProjector {
 public:
  float orthographicSize = 5.0f;  // half the view height in world units

  Vector3 WorldToScreenPoint(Vector3 world) const override {
    Vector3 v = ToView(world);
    float nx = v.x / (orthographicSize * Aspect());
    float ny = v.y / orthographicSize;
    return {(nx + 1) * 0.5f * screenSize.x, (ny + 1) * 0.5f * screenSize.y, v.z};
  }
  Ray ScreenPointToRay(Vector2 screen) const override {
    float nx = screenSize.x > 0 ? screen.x / screenSize.x * 2 - 1 : 0;
    float ny = screenSize.y > 0 ? screen.y / screenSize.y * 2 - 1 : 0;
    Vector3 origin = position + FromViewDirection({nx * orthographicSize * Aspect(), ny * orthographicSize, 0});
    return Ray(origin, FromViewDirection({0, 0, 1}));
  }
};

}  // namespace wc
