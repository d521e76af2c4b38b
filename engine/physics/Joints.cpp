#include "engine/physics/Joints.h"

#include "engine/physics/PhysicsWorld.h"

namespace wc {

void Joint::OnEnable() {
  if (auto* world = PhysicsWorld::Current()) world->Add(*this);
}

void Joint::OnDisable() {
  if (auto* world = PhysicsWorld::Current()) world->Remove(*this);
}

}  // namespace wc
