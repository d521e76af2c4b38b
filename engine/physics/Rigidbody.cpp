/*
 * Connects a body component to the physics world of the running context. Enabling the component
 * adds it to that world and disabling removes it; the world alone sets record_. Each call looks
 * the world up afresh and forwards to it only when both the world and record_ exist. Otherwise
 * velocities are kept in the pending fields, forces and wake-ups are dropped, and queries fall
 * back to the transform's position or false.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Context.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

// Must stand before Fields, whose use of `constraints` may need these names. The array size has to
// follow the list: a larger number would leave entries with a null name. Combined values have
// names of their own, such as FreezePosition, 14 = 2 + 4 + 8.
template <>
struct EnumNames<RigidbodyConstraints> {
  static constexpr std::array<std::pair<const char*, RigidbodyConstraints>, 10> values{{
      {"None", RigidbodyConstraints::None},
      {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
      {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
      {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
      {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
      {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
      {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
      {"FreezePosition", RigidbodyConstraints::FreezePosition},
      {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
      {"FreezeAll", RigidbodyConstraints::FreezeAll},
  }};
};

// Lists the settings only; record_ and the pending velocities are left out.
void Rigidbody::Fields(FieldTable<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("constraints", &Rigidbody::constraints);
}

void Rigidbody::OnEnable() {
  if (auto* world = Context::FindInCurrent<PhysicsWorld>()) world->Add(*this);
}

void Rigidbody::OnDisable() {
  if (auto* world = Context::FindInCurrent<PhysicsWorld>()) world->Remove(*this);
}

Vector3 Rigidbody::velocity() const {
  auto* world = Context::FindInCurrent<PhysicsWorld>();
  return world && record_ ? world->Velocity(*this) : pendingVelocity_;
}

// Before the body joins a world the value is stored unchecked, and velocity() reads the same one
// back.
void Rigidbody::SetVelocity(Vector3 v) {
  auto* world = Context::FindInCurrent<PhysicsWorld>();
  if (world && record_) {
    world->SetVelocity(*this, v);
  } else {
    pendingVelocity_ = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  auto* world = Context::FindInCurrent<PhysicsWorld>();
  return world && record_ ? world->AngularVelocity(*this) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  auto* world = Context::FindInCurrent<PhysicsWorld>();
  if (world && record_) {
    world->SetAngularVelocity(*this, w);
  } else {
    pendingAngularVelocity_ = w;
  }
}

// Nothing is stored for later, so a force given while the body is outside the world is lost. The
// mode travels as an int, which the world casts back to ForceMode.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (auto* world = Context::FindInCurrent<PhysicsWorld>(); world && record_) world->AddForce(*this, force, static_cast<int>(mode));
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (auto* world = Context::FindInCurrent<PhysicsWorld>(); world && record_) world->AddTorque(*this, torque, static_cast<int>(mode));
}

Vector3 Rigidbody::worldCenterOfMass() const {
  auto* world = Context::FindInCurrent<PhysicsWorld>();
  return world && record_ ? world->WorldCenterOfMass(*this) : transform().position();
}

bool Rigidbody::IsSleeping() const {
  auto* world = Context::FindInCurrent<PhysicsWorld>();
  return world && record_ && world->IsSleeping(*this);
}

void Rigidbody::WakeUp() {
  if (auto* world = Context::FindInCurrent<PhysicsWorld>(); world && record_) world->WakeUp(*this);
}

}  // namespace wc
