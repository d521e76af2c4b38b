/*
 * Binds the name of each concrete physics component to its C++ type in the registry passed in; the
 * shared base Joint is not registered, so only its three concrete kinds have names here.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene_io/ComponentRegistry.h"

namespace wc {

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
