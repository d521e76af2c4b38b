#pragma once
// The physics engine (Bullet) as an engine module. One world runs at a time; components join it when
// they are enabled and leave when disabled or destroyed.
//
// Each fixed step (PhysicsStep):
//   1. what game code wrote reaches the physics engine: kinematic bodies and colliders without a body take
//      their transforms' poses (a swimming fish, a struck fish carried under the stick); a dynamic body
//      whose transform was written is moved there, keeping its velocity; changed sizes, layers, trigger
//      flags, masses and joint settings are applied;
//   2. one step of fixedDeltaTime;
//   3. dynamic bodies' poses are written back to their transforms.
// Overlaps involving a trigger are confirmed on the shapes (not just their boxes) and compared with the
// previous step. AfterPhysicsStep then calls OnTriggerEnter / OnTriggerExit, once per start and end of
// an overlap, on every enabled behaviour of both objects, each given the other collider. Both colliders are
// checked again before every call, so a callback may destroy or deactivate either object.
//
// Overlaps end silently when a collider leaves the world: its object is destroyed or deactivated, or the
// collider is destroyed. Neither side gets an exit call then (the leaving side no longer takes calls, and
// the other would be handed a collider that is going away). Re-activated while still overlapping, it
// enters again. An overlap that ends because a layer change makes the two layers stop meeting does report
// an exit to both sides.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/physics/LayerCollisionTable.h"

namespace wc {

class Collider;
class Rigidbody;
class Joint;

struct PhysicsOptions {
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  LayerCollisionTable layers = LayerCollisionTable::Default();
  int solverIterations = 10;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point{};
  Vector3 normal{};
  float distance = 0.0f;
  Rigidbody* rigidbody() const;
};

class PhysicsWorld final : public EngineModule {
 public:
  // Every layer except "Ignore Raycast" (2).
  static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

  explicit PhysicsWorld(PhysicsOptions options = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void PhysicsStep(float fixedDeltaTime) override;
  void AfterPhysicsStep() override;

  // The nearest collider on the ray within maxDistance whose layer is in layerMask, as the transforms place
  // the colliders now. A ray starting inside a shape does not hit that shape.
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    std::uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true);

  const LayerCollisionTable& layers() const;
  // Takes effect for every collider on the next step.
  void SetLayers(const LayerCollisionTable& table);
  Vector3 gravity() const;
  void SetGravity(Vector3 g);

  // Diagnostics for tests and tools: how many bodies, colliders and joints are in the world.
  int BodyCount() const;
  int ColliderCount() const;
  int JointCount() const;

  // Used by the components.
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Joint& joint);
  void Remove(Joint& joint);
  Vector3 Velocity(const Rigidbody& body) const;
  void SetVelocity(Rigidbody& body, Vector3 v);
  Vector3 AngularVelocity(const Rigidbody& body) const;
  void SetAngularVelocity(Rigidbody& body, Vector3 w);
  void AddForce(Rigidbody& body, Vector3 force, int mode);
  void AddTorque(Rigidbody& body, Vector3 torque, int mode);
  Vector3 WorldCenterOfMass(const Rigidbody& body) const;
  bool IsSleeping(const Rigidbody& body) const;
  void WakeUp(Rigidbody& body);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  Context::Token registered_;  // this world as the running context's PhysicsWorld
};

}  // namespace wc
