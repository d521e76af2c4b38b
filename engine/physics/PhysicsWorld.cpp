// The physics world as an engine module: the step that runs its parts in order (see PhysicsWorldImpl.h), and
// what components and game code ask of it.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace wc {

namespace {


}  // namespace

// Each Bullet object keeps raw pointers to ones built before it, so the build order matters. The
// members are declared in the same order and so are destroyed in reverse, the world first.
PhysicsWorld::Impl::Impl(PhysicsOptions o) : options(std::move(o)) {
  // Bullet's default pools (4,096 contact manifolds and pair algorithms, 4.4 MB allocated and cleared up
  // front) suit worlds far larger than a school of fish; pairs beyond the pools are allocated one by one.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Bullet keeps only the address of the filter, which is a member of this Impl and so outlives
  // the pair cache.
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    configuration.get());
  world->setGravity(ToBt(options.gravity));
  // Out-of-range settings are pulled to the nearest end: 0 runs 1 iteration, 500 runs 100.
  world->getSolverInfo().m_numIterations = std::clamp(options.solverIterations, 1, 100);
}

// Walks up from the object itself, so the nearest body wins: a collider on a child without a body
// gets its parent's, and null means no body anywhere above.
BodyRecord* PhysicsWorld::Impl::FindBody(const Transform& t) const {
  for (const Transform* p = &t; p; p = p->parent()) {
    auto it = bodyByObject.find(&p->gameObject());
    if (it != bodyByObject.end()) return it->second;
  }
  return nullptr;
}

// Finds the collider behind a Bullet object. A body with one child returns it whatever the index,
// even -1; with several, childIndex must number them in the order of `children`, and an index out
// of range gives null.
ColliderRecord* PhysicsWorld::Impl::Resolve(const btCollisionObject* object, int childIndex) {
  if (object->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(object->getUserPointer());
  if (object->getUserIndex() == kBodyObject) {
    auto* body = static_cast<BodyRecord*>(object->getUserPointer());
    if (body->children.size() == 1) return body->children[0];
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < body->children.size())
      return body->children[static_cast<std::size_t>(childIndex)];
  }
  return nullptr;
}

// Keeps parents ahead of their children in `bodies`, since moving a parent's transform carries the
// children along. Depths are recounted on each call, which catches reparenting; the sort runs only
// if one changed or the flag was already set, and equal depths keep their order.
void PhysicsWorld::Impl::SortBodies() {
  for (auto& b : bodies) {
    int depth = Depth(b->rigidbody->transform());
    if (depth != b->depth) bodiesUnsorted = true;
    b->depth = depth;
  }
  if (!bodiesUnsorted) return;
  std::stable_sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) { return x->depth < y->depth; });
  bodiesUnsorted = false;
}

// Brings Bullet up to date with the scene without advancing time; Raycast calls it between steps
// too. Colliders go first because bodies are built from their shapes, and joints last because they
// connect bodies.
void PhysicsWorld::Impl::Sync() {
  for (auto& c : colliders) SyncCollider(*c);
  attachmentsDirty = false;
  for (auto& b : bodies) {
    if (b->compoundDirty) RebuildCompound(*b);
  }
  // By now each dirty compound has been rebuilt, so the replaced shapes can be freed.
  retiredShapes.clear();
  for (auto& b : bodies) SyncBody(*b);
  for (auto& j : joints) SyncJoint(*j);
}

// A dt of zero, or one that is not finite, moves nothing but still syncs, writes back and collects
// overlaps. Leftover overlaps alone are enough to keep the step running after the last collider
// has gone.
void PhysicsWorld::Impl::Step(float dt) {
  // An empty world has nothing to move or report; a scene without physics (the loading screen's first
  // frame) then runs none of Bullet's code.
  if (bodies.empty() && colliders.empty() && joints.empty() && overlaps.empty()) return;
  SortBodies();
  Sync();
  if (dt > 0 && std::isfinite(dt)) {
    // With 0 as the substep limit Bullet takes a single step of exactly dt, with no accumulated
    // remainder and no interpolation.
    world->stepSimulation(dt, 0);
    Damp(dt);
  }
  WriteBack();
  CollectOverlaps();
}


// ---------------------------------------------------------------- PhysicsWorld

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

PhysicsWorld::PhysicsWorld(PhysicsOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  // Colliders and bodies find the world they join in the running context; one world to a context.
  Context& context = Context::Current();
  if (context.Has<PhysicsWorld>()) throw std::logic_error("only one physics world may run at a time");
  registered_ = context.Provide(*this);
  // Components already awake when the world starts join it now.
  if (Engine* engine = context.Find<Engine>()) {
    // Components are gathered before any is added, so that bodies enter before colliders and
    // colliders before joints, whatever order the objects are visited in.
    std::vector<Rigidbody*> rbs;
    std::vector<Collider*> cols;
    std::vector<Joint*> js;
    engine->ForEachObject([&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      for (auto& c : o.components()) {
        if (!c->IsAwake() || c->IsMarkedForDestroy()) continue;
        if (auto* r = dynamic_cast<Rigidbody*>(c.get())) rbs.push_back(r);
        if (auto* k = dynamic_cast<Collider*>(c.get())) cols.push_back(k);
        if (auto* j = dynamic_cast<Joint*>(c.get())) js.push_back(j);
      }
    });
    for (auto* r : rbs) Add(*r);
    for (auto* k : cols) Add(*k);
    for (auto* j : js) Add(*j);
  }
}

// Takes the world apart in dependency order: constraints leave before the bodies they join.
// Clearing each component's record_ matters because components may outlive the world and test that
// pointer before using it.
PhysicsWorld::~PhysicsWorld() {
  // Leaving the engine's modules comes first, so the engine no longer holds a module that is being
  // torn down.
  if (Engine* engine = Context::FindInCurrent<Engine>()) engine->RemoveModule(this);
  Impl& m = *impl_;
  for (auto& j : m.joints) {
    if (j->constraint) m.world->removeConstraint(j->constraint.get());
    j->joint->record_ = nullptr;
  }
  for (auto& c : m.colliders) {
    m.RemoveObject(*c);
    c->collider->record_ = nullptr;
  }
  for (auto& b : m.bodies) {
    if (b->inWorld) m.world->removeRigidBody(b->body.get());
    b->rigidbody->record_ = nullptr;
  }
  // Constraints refer to their bodies, so they are freed while the bodies still exist.
  m.joints.clear();
  for (auto& b : m.bodies) {
    // The body is pointed at its empty shape before the compound goes, so it never holds a freed
    // shape.
    b->body->setCollisionShape(b->empty.get());
    b->compound.reset();
  }
  m.bodies.clear();
  m.colliders.clear();
  registered_.Release();
}

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::AfterPhysicsStep() { impl_->Dispatch(); }

const LayerCollisionTable& PhysicsWorld::layers() const { return impl_->options.layers; }

void PhysicsWorld::SetLayers(const LayerCollisionTable& table) {
  impl_->options.layers = table;
  // Re-adding every object re-filters its pairs.
  for (auto& c : impl_->colliders) {
    c->placed = false;
    // This value lies outside the 0 to 31 that GroupOf accepts, so the stored layer no longer
    // matches a usable one and the next sync sees a change.
    c->layer = -1000;
  }
  for (auto& b : impl_->bodies) b->layer = -1000;
}

Vector3 PhysicsWorld::gravity() const { return impl_->options.gravity; }

void PhysicsWorld::SetGravity(Vector3 g) {
  impl_->options.gravity = g;
  impl_->world->setGravity(ToBt(g));
  for (auto& b : impl_->bodies) {
    // Setting the world's gravity also overwrites it on the bodies, so those that opted out are
    // put back to zero.
    if (!b->rigidbody->useGravity) b->body->setGravity(btVector3(0, 0, 0));
    b->body->activate(true);
  }
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->colliders.size()); }
// Counts joints that have a live constraint, so one that was added but not yet synced is left out.
int PhysicsWorld::JointCount() const {
  return static_cast<int>(std::count_if(impl_->joints.begin(), impl_->joints.end(),
                                        [](const auto& j) { return j->constraint != nullptr; }));
}

void PhysicsWorld::Add(Rigidbody& body) { impl_->AddBody(body); }
void PhysicsWorld::Remove(Rigidbody& body) { impl_->RemoveBody(body); }
void PhysicsWorld::Add(Collider& collider) { impl_->AddCollider(collider); }
void PhysicsWorld::Remove(Collider& collider) { impl_->RemoveCollider(collider); }

// Makes the record only; the constraint is left to SyncJoint. A joint that already has a record is
// ignored, so adding twice is harmless.
void PhysicsWorld::Add(Joint& joint) {
  if (joint.record_) return;
  auto rec = std::make_unique<JointRecord>();
  rec->id = impl_->nextId++;
  rec->joint = &joint;
  joint.record_ = rec.get();
  impl_->joints.push_back(std::move(rec));
}

void PhysicsWorld::Remove(Joint& joint) {
  JointRecord* rec = joint.record_;
  if (!rec) return;
  impl_->DropConstraint(*rec);
  joint.record_ = nullptr;
  // This frees the record, so `rec` must not be used afterwards.
  std::erase_if(impl_->joints, [rec](const auto& p) { return p.get() == rec; });
}

Vector3 PhysicsWorld::Velocity(const Rigidbody& body) const {
  return body.record_ ? FromBt(body.record_->body->getLinearVelocity()) : Vector3{};
}

// Ignored for a kinematic body, one outside the world or a value that is not finite.
void PhysicsWorld::SetVelocity(Rigidbody& body, Vector3 v) {
  if (!body.record_ || body.isKinematic || !impl_->Accept(body, v, "velocity")) return;
  // The factor scales each axis: (3, 2, 0) with a factor of (1, 0, 1) becomes (3, 0, 0).
  body.record_->body->setLinearVelocity(ToBt(v) * body.record_->body->getLinearFactor());
  body.record_->body->activate(true);
}

Vector3 PhysicsWorld::AngularVelocity(const Rigidbody& body) const {
  return body.record_ ? FromBt(body.record_->body->getAngularVelocity()) : Vector3{};
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& body, Vector3 w) {
  if (!body.record_ || body.isKinematic || !impl_->Accept(body, w, "angular velocity")) return;
  float cap = body.maxAngularVelocity;
  // Shortens the spin but keeps its axis: (0, 10, 0) with a cap of 7 becomes (0, 7, 0). A negative
  // or infinite cap means no limit.
  if (std::isfinite(cap) && cap >= 0 && w.magnitude() > cap) w = w.normalized() * cap;
  body.record_->body->setAngularVelocity(ToBt(w) * body.record_->body->getAngularFactor());
  body.record_->body->activate(true);
}

void PhysicsWorld::AddForce(Rigidbody& body, Vector3 f, int mode) {
  if (!body.record_ || body.isKinematic || !impl_->Accept(body, f, "force")) return;
  btRigidBody& b = *body.record_->body;
  switch (static_cast<ForceMode>(mode)) {
    case ForceMode::Force: b.applyCentralForce(ToBt(f)); break;
    // Multiplies by the mass, which Bullet stores inverted: an inverse mass of 0.5 turns 4 into a
    // force of 8, which again accelerates by 4. An inverse mass of 0 gives no force instead of a
    // division by zero.
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(f) * (b.getInvMass() > 0 ? 1 / b.getInvMass() : 0)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(f)); break;
    // Setting a velocity directly bypasses Bullet's own use of the linear factor, so it is applied
    // here.
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(f) * b.getLinearFactor()); break;
  }
  b.activate(true);
}

void PhysicsWorld::AddTorque(Rigidbody& body, Vector3 t, int mode) {
  if (!body.record_ || body.isKinematic || !impl_->Accept(body, t, "torque")) return;
  btRigidBody& b = *body.record_->body;
  const Engine* engine = Context::FindInCurrent<Engine>();
  float dt = engine ? engine->fixedDeltaTime() : 0.02f;
  switch (static_cast<ForceMode>(mode)) {
    case ForceMode::Force: b.applyTorque(ToBt(t)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(t)); break;
    // Added to the spin at once, which avoids working out a torque from the inertia: 5 over a step
    // of 0.02 adds 0.1 radians per second.
    case ForceMode::Acceleration: b.setAngularVelocity(b.getAngularVelocity() + ToBt(t) * dt * b.getAngularFactor()); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + ToBt(t) * b.getAngularFactor()); break;
  }
  b.activate(true);
}

Vector3 PhysicsWorld::WorldCenterOfMass(const Rigidbody& body) const {
  if (!body.record_) return body.transform().position();
  // Only rotation and position are applied, so centerOfMass has to include the object's scale
  // already.
  return body.transform().position() + body.transform().rotation() * body.record_->centerOfMass;
}

bool PhysicsWorld::IsSleeping(const Rigidbody& body) const {
  // A body that Bullet merely wants to deactivate still counts as awake.
  return body.record_ && body.record_->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(Rigidbody& body) {
  if (body.record_) body.record_->body->activate(true);
}

}  // namespace wc
