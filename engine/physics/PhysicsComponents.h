#pragma once
// Registers the physics components with the scene-file loader: Rigidbody, BoxCollider, SphereCollider,
// CapsuleCollider, HingeJoint, CharacterJoint, FixedJoint. Field names are the members' names.
namespace wc {

class ComponentRegistry;
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace wc
