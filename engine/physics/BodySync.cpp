// Rigid bodies: their records, what game code wrote reaching Bullet before a step (pose, mass, drag,
// gravity, frozen axes, the compound of their solid colliders), and the poses written back after it.
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"

namespace wc {

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
  if (rb.record_) return;
  auto rec = std::make_unique<BodyRecord>();
  rec->id = nextId++;
  rec->rigidbody = &rb;
  rec->ref = Ref<Rigidbody>(rb);
  rec->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, rec->empty.get());
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserIndex(kBodyObject);
  rec->body->setUserPointer(rec.get());
  rec->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
  rec->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
  rb.pendingVelocity_ = {};
  rb.pendingAngularVelocity_ = {};
  if (auto [it, inserted] = bodyByObject.emplace(&rb.gameObject(), rec.get()); !inserted) {
    Log::Warning("A second Rigidbody on '" + rb.gameObject().name + "' is ignored by physics.");
  }
  rb.record_ = rec.get();
  bodies.push_back(std::move(rec));
  attachmentsDirty = true;
  bodiesUnsorted = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
  BodyRecord* rec = rb.record_;
  if (!rec) return;
  for (auto& j : joints) {
    if (j->a == rec || j->b == rec) DropConstraint(*j);
  }
  if (rec->inWorld) world->removeRigidBody(rec->body.get());
  for (ColliderRecord* c : rec->children) {
    c->inCompound = false;
    c->childIndex = -1;
  }
  for (auto& c : colliders) {
    if (c->body == rec) c->body = nullptr;
  }
  // The compound points at the children's shapes, which live on; it goes first.
  rec->body->setCollisionShape(rec->empty.get());
  rec->compound.reset();
  auto it = bodyByObject.find(&rb.gameObject());
  if (it != bodyByObject.end() && it->second == rec) {
    bodyByObject.erase(it);
    // Another Rigidbody on the same object may take over.
    for (auto& other : bodies) {
      if (other.get() != rec && &other->rigidbody->gameObject() == &rb.gameObject()) {
        bodyByObject.emplace(&rb.gameObject(), other.get());
        break;
      }
    }
  }
  rb.record_ = nullptr;
  std::erase_if(bodies, [rec](const auto& p) { return p.get() == rec; });
  attachmentsDirty = true;
}

bool PhysicsWorld::Impl::Accept(Rigidbody& rb, Vector3 v, const char* what) {
  if (Finite(v)) return true;
  if (!rb.record_->warnedInput) {
    Log::Warning("Rigidbody on '" + rb.gameObject().name + "' ignored a " + what + " that is not finite.");
    rb.record_->warnedInput = true;
  }
  return false;
}

btTransform PhysicsWorld::Impl::BodyTransform(const BodyRecord& b, const Pose& object) const {
  return btTransform(ToBt(object.rotation), ToBt(object.position + object.rotation * b.centerOfMass));
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyRecord& b) {
  const Rigidbody& rb = *b.rigidbody;
  bool hasShape = !b.children.empty();
  int group = GroupOf(rb.gameObject().layer);
  int mask = hasShape ? MaskOf(rb.gameObject().layer) : 0;
  world->addRigidBody(b.body.get(), group, mask);
  // addRigidBody sets the world's gravity; a body without it keeps none.
  if (!rb.useGravity) b.body->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRecord& b) {
  if (b.inWorld) world->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::Impl::ApplyMass(BodyRecord& b) {
  const Rigidbody& rb = *b.rigidbody;
  float mass = std::isfinite(rb.mass) && rb.mass > 1e-7f ? rb.mass : 1e-7f;
  if (rb.isKinematic) {
    b.body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    if (b.compound && b.compound->getNumChildShapes() > 0) {
      b.compound->calculateLocalInertia(mass, inertia);
    } else {
      // No shape: the inertia of a ball half a unit across.
      float i = 0.4f * mass * 0.25f * 0.25f;
      inertia = btVector3(i, i, i);
    }
    b.body->setMassProps(mass, inertia);
  }
  b.body->updateInertiaTensor();
}

void PhysicsWorld::Impl::RebuildCompound(BodyRecord& b) {
  RemoveBodyFromWorld(b);
  b.children.clear();
  for (auto& c : colliders) {
    if (c->body == &b && !c->isTrigger && c->shape) b.children.push_back(c.get());
  }
  // Centre of mass: the shapes' centres weighted by volume.
  Vector3 sum{};
  float total = 0;
  for (ColliderRecord* c : b.children) {
    float v = Volume(c->scaled);
    sum += (c->offset.position + c->offset.rotation * c->scaled.center) * v;
    total += v;
  }
  b.centerOfMass = total > 0 ? sum / total : Vector3::zero();
  b.body->setCollisionShape(b.empty.get());
  b.compound = std::make_unique<btCompoundShape>(/*enableDynamicAabbTree=*/false,
                                                 static_cast<int>(b.children.size()));
  int index = 0;
  for (ColliderRecord* c : b.children) {
    Vector3 at = c->offset.position + c->offset.rotation * c->scaled.center - b.centerOfMass;
    b.compound->addChildShape(btTransform(ToBt(c->offset.rotation), ToBt(at)), c->shape.get());
    c->inCompound = true;
    c->childIndex = index++;
  }
  b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(b.empty.get()) : b.compound.get());
  ApplyMass(b);
  b.compoundDirty = false;
  b.placed = false;  // the body's origin moved with the centre of mass
  for (auto& j : joints) {
    if (j->a == &b || j->b == &b) j->dirty = true;
  }
  AddBodyToWorld(b);
}

void PhysicsWorld::Impl::SyncBody(BodyRecord& b) {
  Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  int layer = rb.gameObject().layer;
  float mass = rb.mass;
  int constraints = static_cast<int>(rb.constraints) & static_cast<int>(RigidbodyConstraints::FreezeAll);
  if (!b.applied || rb.isKinematic != b.isKinematic || mass != b.mass || layer != b.layer) {
    RemoveBodyFromWorld(b);
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.isKinematic) {
      body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setActivationState(DISABLE_DEACTIVATION);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
      body.setCollisionFlags(flags);
      body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
    }
    if (b.applied && rb.isKinematic != b.isKinematic) b.placed = false;
    ApplyMass(b);
    b.isKinematic = rb.isKinematic;
    b.mass = mass;
    b.layer = layer;
    b.useGravity = !rb.useGravity;  // forces the gravity branch below
    b.applied = true;
    AddBodyToWorld(b);
  }
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
    // Drag is applied by Damp after each step, not by Bullet: Bullet's damping factor is 1 - e^(-drag), which
    // rounds to 1 in float above a drag of ~16.6 and then stops the body dead.
    body.setDamping(0, 0);
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
  }
  if (rb.useGravity != b.useGravity) {
    if (rb.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(world->getGravity());
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    b.useGravity = rb.useGravity;
    body.activate(true);
  }
  if (constraints != b.constraints) {
    auto free = [constraints](RigidbodyConstraints f) { return (constraints & static_cast<int>(f)) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                                   free(RigidbodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                                    free(RigidbodyConstraints::FreezeRotationZ)));
    // The factors only scale what changes velocity; motion already under way stops on frozen axes too.
    body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    b.constraints = constraints;
  }

  // Poses written by game code reach the body; a dynamic body is moved there, velocity kept.
  const Transform& t = rb.transform();
  unsigned version = t.version();
  if (b.placed && version == b.version && t.parent() == b.parent) return;
  Pose pose = ObjectPose(t);
  b.version = version;
  b.parent = t.parent();
  if (!Finite(pose.position) || !Finite(pose.rotation)) {
    if (!b.warnedPose) Log::Warning("Rigidbody on '" + rb.gameObject().name + "' has a pose that is not finite; physics keeps its last one.");
    b.warnedPose = true;
    return;
  }
  btTransform target = BodyTransform(b, pose);
  if (rb.isKinematic && b.placed) {
    // Bullet derives the kinematic body's velocity from the move; the interpolation pose is the old one.
    body.setWorldTransform(target);
  } else {
    body.setCenterOfMassTransform(target);
    body.activate(true);
  }
  b.placed = true;
}

void PhysicsWorld::Impl::Damp(float dt) {
  auto factor = [dt](float drag) { return std::isfinite(drag) && drag > 0 ? std::exp(-double(drag) * dt) : 1.0; };
  for (auto& rec : bodies) {
    BodyRecord& b = *rec;
    if (b.isKinematic || !b.inWorld || (b.drag <= 0 && b.angularDrag <= 0)) continue;
    // A speed set before the step carried the body its whole way once; from here it decays as e^(-drag * t).
    b.body->setLinearVelocity(b.body->getLinearVelocity() * btScalar(factor(b.drag)));
    b.body->setAngularVelocity(b.body->getAngularVelocity() * btScalar(factor(b.angularDrag)));
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (auto& rec : bodies) {
    BodyRecord& b = *rec;
    if (b.isKinematic || !b.inWorld || !b.body->isActive()) continue;
    const btTransform& t = b.body->getWorldTransform();
    Quaternion rotation = FromBt(t.getRotation());
    Vector3 position = FromBt(t.getOrigin()) - rotation * b.centerOfMass;
    if (!Finite(position) || !Finite(rotation)) continue;
    // Spin above the cap would otherwise build up across steps.
    float cap = b.rigidbody->maxAngularVelocity;
    btVector3 w = b.body->getAngularVelocity();
    if (std::isfinite(cap) && cap >= 0 && w.length2() > cap * cap) b.body->setAngularVelocity(w * (cap / w.length()));
    b.rigidbody->transform().SetPositionAndRotation(position, rotation);
  }
  // Only after every write: a parent's write moves its children's poses too.
  for (auto& rec : bodies) {
    if (!rec->isKinematic) {
      rec->version = rec->rigidbody->transform().version();
      rec->parent = rec->rigidbody->transform().parent();
    }
  }
}

}  // namespace wc
