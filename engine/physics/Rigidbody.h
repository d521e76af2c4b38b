#pragma once
// A rigid body: its object's transform is driven by the physics engine (dynamic) or drives it (kinematic).
// Colliders on the object and on children without a body of their own make up its shape.
//
// Units: metres, kilograms, seconds; angular velocity in radians per second about a world axis. The body
// turns about its centre of mass, taken from its colliders (shape volume weighted); the transform's origin
// is what position() reports, as the transform does.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace wc {

template <class T>
class FieldTable;

namespace physics_detail {
struct BodyRecord;
}

// Freezes motion along or about world axes. Values combine as flags.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class ForceMode {
  Force,           // newtons, over the next step
  Acceleration,    // metres per second squared, over the next step, whatever the mass
  Impulse,         // newton-seconds, at once
  VelocityChange,  // metres per second, at once, whatever the mass
};

class Rigidbody final : public Component {
 public:
  float mass = 1.0f;
  // Linear and angular damping: without other forces a speed decays as e^(-drag * seconds).
  float drag = 0.0f;
  float angularDrag = 0.05f;
  // Spin is capped at this many radians per second, whatever sets it (7, as in common game engines).
  float maxAngularVelocity = 7.0f;
  bool useGravity = true;
  // Moved only by its transform; pushes dynamic bodies, feels no forces.
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  static void Fields(FieldTable<Rigidbody>& t);

  // Velocity of the centre of mass, world units per second. A kinematic body reports the velocity its last
  // transform move gave it.
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 radiansPerSecond);
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // Centre of mass in world space.
  Vector3 worldCenterOfMass() const;
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  physics_detail::BodyRecord* record_ = nullptr;
  // Values set while the body is not in a physics world; the world applies them when it takes the body.
  Vector3 pendingVelocity_{};
  Vector3 pendingAngularVelocity_{};
};

}  // namespace wc
