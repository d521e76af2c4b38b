#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc {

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

void Rigidbody::Fields(FieldTable<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("constraints", &Rigidbody::constraints);
}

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

namespace {
template <class J>
void JointFields(FieldTable<J>& t) {
  t.Field("connectedBody", &J::connectedBody)
      .Field("anchor", &J::anchor)
      .Field("axis", &J::axis)
      .Field("autoConfigureConnectedAnchor", &J::autoConfigureConnectedAnchor)
      .Field("connectedAnchor", &J::connectedAnchor)
      .Field("enableCollision", &J::enableCollision);
}
}  // namespace

void HingeJoint::Fields(FieldTable<HingeJoint>& t) {
  JointFields(t);
  t.Field("useLimits", &HingeJoint::useLimits)
      .Field("limitMin", &HingeJoint::limitMin)
      .Field("limitMax", &HingeJoint::limitMax);
}

void CharacterJoint::Fields(FieldTable<CharacterJoint>& t) {
  JointFields(t);
  t.Field("swingAxis", &CharacterJoint::swingAxis)
      .Field("twistLimit", &CharacterJoint::twistLimit)
      .Field("swing1Limit", &CharacterJoint::swing1Limit)
      .Field("swing2Limit", &CharacterJoint::swing2Limit);
}

void FixedJoint::Fields(FieldTable<FixedJoint>& t) { JointFields(t); }

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<Rigidbody>("Rigidbody");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<CapsuleCollider>("CapsuleCollider");
  registry.Register<HingeJoint>("HingeJoint");
  registry.Register<CharacterJoint>("CharacterJoint");
  registry.Register<FixedJoint>("FixedJoint");
}

}  // namespace wc
