#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/JointBuilder.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/Rigidbody.h"

namespace wc {

using namespace physics_detail;

namespace {

PhysicsWorld* gCurrent = nullptr;

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Bullet's user index tells which record a collision object's user pointer is.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool SameOffset(const Pose& a, const Pose& b) {
  float tolerance = 1e-4f * (1.0f + a.position.magnitude());
  return (a.position - b.position).magnitude() <= tolerance && std::fabs(Quaternion::Dot(a.rotation, b.rotation)) > 0.99999f;
}

std::string Describe(const Component& c) { return c.TypeName() + " on '" + c.gameObject().name + "'"; }

int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// Pairs of solid objects are only worth a narrow-phase test when one of them can move in response;
// a trigger pairs with anything its layer meets.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
    if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!o0->hasContactResponse() || !o1->hasContactResponse()) return true;
    return !o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject();
  }
};

struct PairKey {
  std::uint64_t a = 0, b = 0;  // record ids, a < b
  ColliderRecord* ra = nullptr;
  ColliderRecord* rb = nullptr;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct TriggerEvent {
  Ref<Collider> a, b;
  bool enter = false;
};

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsOptions o) : options(std::move(o)) {
    // Bullet's default pools (4,096 contact manifolds and pair algorithms, 4.4 MB allocated and cleared up
    // front) suit worlds far larger than a school of fish; pairs beyond the pools are allocated one by one.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(ToBt(options.gravity));
    world->getSolverInfo().m_numIterations = std::clamp(options.solverIterations, 1, 100);
  }

  PhysicsOptions options;
  PairFilter filter;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::uint64_t nextId = 1;
  std::vector<std::unique_ptr<BodyRecord>> bodies;  // sorted by hierarchy depth when `bodiesUnsorted` is clear
  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  std::vector<std::unique_ptr<JointRecord>> joints;
  std::unordered_map<const GameObject*, BodyRecord*> bodyByObject;
  bool attachmentsDirty = true;
  bool bodiesUnsorted = true;
  // Shapes a compound may still point at until it is rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;

  std::vector<PairKey> overlaps;  // sorted
  std::vector<PairKey> scratch;
  std::vector<TriggerEvent> events;

  // ------------------------------------------------------------ lookup

  BodyRecord* FindBody(const Transform& t) const {
    for (const Transform* p = &t; p; p = p->parent()) {
      auto it = bodyByObject.find(&p->gameObject());
      if (it != bodyByObject.end()) return it->second;
    }
    return nullptr;
  }

  static ColliderRecord* Resolve(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyObject) {
      auto* body = static_cast<BodyRecord*>(object->getUserPointer());
      if (body->children.size() == 1) return body->children[0];
      if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < body->children.size())
        return body->children[static_cast<std::size_t>(childIndex)];
    }
    return nullptr;
  }

  int GroupOf(int layer) const { return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0; }
  int MaskOf(int layer) const { return static_cast<int>(options.layers.MaskOf(layer)); }

  // ------------------------------------------------------------ bodies

  void AddBody(Rigidbody& rb) {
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

  void RemoveBody(Rigidbody& rb) {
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

  // A value that is not finite would poison the whole simulation: it is dropped, with one warning per body.
  bool Accept(Rigidbody& rb, Vector3 v, const char* what) {
    if (Finite(v)) return true;
    if (!rb.record_->warnedInput) {
      Log::Warning("Rigidbody on '" + rb.gameObject().name + "' ignored a " + what + " that is not finite.");
      rb.record_->warnedInput = true;
    }
    return false;
  }

  Pose ObjectPose(const Transform& t) const { return {t.position(), t.rotation()}; }

  btTransform BodyTransform(const BodyRecord& b, const Pose& object) const {
    return btTransform(ToBt(object.rotation), ToBt(object.position + object.rotation * b.centerOfMass));
  }

  void AddBodyToWorld(BodyRecord& b) {
    const Rigidbody& rb = *b.rigidbody;
    bool hasShape = !b.children.empty();
    int group = GroupOf(rb.gameObject().layer);
    int mask = hasShape ? MaskOf(rb.gameObject().layer) : 0;
    world->addRigidBody(b.body.get(), group, mask);
    // addRigidBody sets the world's gravity; a body without it keeps none.
    if (!rb.useGravity) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
  }

  void RemoveBodyFromWorld(BodyRecord& b) {
    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;
  }

  void ApplyMass(BodyRecord& b) {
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

  void RebuildCompound(BodyRecord& b) {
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

  void SyncBody(BodyRecord& b) {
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
      auto damping = [](float d) {
        return std::isfinite(d) && d > 0 ? std::clamp(1.0f - std::exp(-d), 0.0f, 1.0f) : 0.0f;
      };
      body.setDamping(damping(rb.drag), damping(rb.angularDrag));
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

  void WriteBack() {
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

  // ------------------------------------------------------------ colliders

  void AddCollider(Collider& c) {
    if (c.record_) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->id = nextId++;
    rec->collider = &c;
    rec->ref = Ref<Collider>(c);
    c.record_ = rec.get();
    colliders.push_back(std::move(rec));
  }

  void RemoveCollider(Collider& c) {
    ColliderRecord* rec = c.record_;
    if (!rec) return;
    RemoveObject(*rec);
    if (rec->inCompound && rec->body) rec->body->compoundDirty = true;
    if (rec->inCompound || rec->body) {
      // The body's compound may still point at this shape until it is rebuilt on the next step.
      if (rec->shape) retiredShapes.push_back(std::move(rec->shape));
      if (rec->body) {
        std::erase(rec->body->children, rec);
        rec->body->compoundDirty = true;
      }
    }
    // Overlaps end silently: see the header.
    std::erase_if(overlaps, [rec](const PairKey& k) { return k.ra == rec || k.rb == rec; });
    c.record_ = nullptr;
    std::erase_if(colliders, [rec](const auto& p) { return p.get() == rec; });
  }

  void RemoveObject(ColliderRecord& c) {
    if (c.object && c.objectInWorld) world->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
  }

  void AddObject(ColliderRecord& c) {
    RemoveObject(c);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    // Triggers are checked against sleeping bodies and static colliders too.
    c.object->forceActivationState(c.isTrigger ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    world->addCollisionObject(c.object.get(), GroupOf(c.layer), MaskOf(c.layer));
    c.objectInWorld = true;
  }

  std::unique_ptr<btCollisionShape> MakeShape(const ScaledShape& s) {
    switch (s.kind) {
      case ColliderShape::Kind::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        box->setMargin(std::min(0.04f, smallest * 0.5f));
        return box;
      }
      case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(s.radius);
      case ColliderShape::Kind::Capsule:
        if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfSegment);
        if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfSegment);
        return std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfSegment);
    }
    return nullptr;
  }

  void SyncCollider(ColliderRecord& c) {
    Collider& col = *c.collider;
    const Transform& t = col.transform();
    unsigned version = t.version();
    // Versions add up the ancestors' counts, so a new parent is checked as well.
    bool moved = !c.placed || version != c.version || t.parent() != c.parent;

    BodyRecord* body = moved || attachmentsDirty ? FindBody(t) : c.body;
    bool trigger = col.isTrigger;
    int layer = col.gameObject().layer;
    if ((layer < 0 || layer > 31) && !c.warnedLayer) {
      Log::Warning(Describe(col) + " is on layer " + std::to_string(layer) + ", outside 0..31; it meets nothing.");
      c.warnedLayer = true;
    }

    // Shape
    ColliderShape shape = col.shape();
    Vector3 scale = moved ? Abs(t.lossyScale()) : c.builtScale;
    bool reshaped = false;
    if (!c.shape || !(shape == c.builtShape) || !(scale == c.builtScale)) {
      if (!ScaleShape(shape, scale, c.scaled) && !c.warnedShape) {
        Log::Warning(Describe(col) + " has a size, radius, height, direction or scale that is not valid; "
                     "it is built from the smallest valid values.");
        c.warnedShape = true;
      }
      if (c.shape) retiredShapes.push_back(std::move(c.shape));
      c.shape = MakeShape(c.scaled);
      c.builtShape = shape;
      c.builtScale = scale;
      reshaped = true;
    }

    // Attachment: solid colliders of a body are part of its compound; the rest are objects of their own.
    bool standalone = trigger || body == nullptr;
    bool wasStandalone = c.object != nullptr && c.objectInWorld;
    if (body != c.body || trigger != c.isTrigger || (c.inCompound && reshaped)) {
      if (c.body) c.body->compoundDirty = true;
      if (body && !trigger) body->compoundDirty = true;
      c.inCompound = false;
    }
    c.body = body;

    if (standalone) {
      if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kColliderObject);
        c.object->setUserPointer(&c);
      }
      bool refilter = !wasStandalone || reshaped || layer != c.layer || trigger != c.isTrigger;
      c.layer = layer;
      c.isTrigger = trigger;
      if (moved || refilter) {
        Pose pose = ObjectPose(t);
        if (Finite(pose.position) && Finite(pose.rotation)) {
          c.object->setWorldTransform(btTransform(ToBt(pose.rotation), ToBt(pose.position + pose.rotation * c.scaled.center)));
        } else if (!c.warnedPose) {
          Log::Warning(Describe(col) + " has a pose that is not finite; physics keeps its last one.");
          c.warnedPose = true;
        }
      }
      if (refilter) {
        c.object->setCollisionShape(c.shape.get());
        AddObject(c);
      }
    } else {
      RemoveObject(c);
      if (c.layer != layer) c.layer = layer;  // the body's layer filters its solid shapes
      c.isTrigger = trigger;
      if (moved) {
        Pose offset;
        const Transform& bt = body->rigidbody->transform();
        if (&bt == &t) {
          offset = {};
        } else {
          Quaternion inv = Quaternion::Inverse(bt.rotation());
          offset = {inv * (t.position() - bt.position()), (inv * t.rotation()).normalized()};
        }
        if (!c.inCompound || !SameOffset(offset, c.offset)) body->compoundDirty = true;
        c.offset = offset;
      }
    }
    c.version = version;
    c.parent = t.parent();
    c.placed = true;
  }

  // ------------------------------------------------------------ joints

  void DropConstraint(JointRecord& j) {
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
    j.dirty = true;
    j.limitsApplied = false;
  }

  void SyncJoint(JointRecord& j) {
    Joint& joint = *j.joint;
    auto own = bodyByObject.find(&joint.gameObject());
    BodyRecord* a = own == bodyByObject.end() ? nullptr : own->second;
    Rigidbody* connected = joint.connectedBody.Get();
    BodyRecord* b = connected ? connected->record_ : nullptr;
    if (!a || (connected && !b) || a == b) {
      if (j.constraint) DropConstraint(j);
      if (!a && !j.warned) {
        Log::Warning(Describe(joint) + " needs a Rigidbody on the same object; it does nothing until it has one.");
        j.warned = true;
      }
      return;
    }
    bool changed = j.dirty || a != j.a || b != j.b || joint.connectedBody.Id() != j.connectedId ||
                   !(joint.anchor == j.anchor) || !(joint.axis == j.axis) ||
                   !(joint.connectedAnchor == j.connectedAnchor) ||
                   joint.autoConfigureConnectedAnchor != j.autoConfigure || joint.enableCollision != j.enableCollision;
    if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) changed = changed || !(cj->swingAxis == j.swingAxis);
    if (changed) {
      if (j.constraint) world->removeConstraint(j.constraint.get());
      j.constraint = BuildConstraint(joint, *a->body, b ? b->body.get() : nullptr);
      j.a = a;
      j.b = b;
      j.connectedId = joint.connectedBody.Id();
      j.anchor = joint.anchor;
      j.axis = joint.axis;
      j.connectedAnchor = joint.connectedAnchor;
      j.autoConfigure = joint.autoConfigureConnectedAnchor;
      j.enableCollision = joint.enableCollision;
      if (auto* cj = dynamic_cast<CharacterJoint*>(&joint)) j.swingAxis = cj->swingAxis;
      j.dirty = false;
      j.limitsApplied = false;
      if (j.constraint) world->addConstraint(j.constraint.get(), !joint.enableCollision);
      a->body->activate(true);
      if (b) b->body->activate(true);
    }
    if (j.constraint) ApplyJointLimits(joint, *j.constraint, j);
  }

  // ------------------------------------------------------------ the step

  void SortBodies() {
    for (auto& b : bodies) {
      int depth = Depth(b->rigidbody->transform());
      if (depth != b->depth) bodiesUnsorted = true;
      b->depth = depth;
    }
    if (!bodiesUnsorted) return;
    std::stable_sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) { return x->depth < y->depth; });
    bodiesUnsorted = false;
  }

  void Sync() {
    for (auto& c : colliders) SyncCollider(*c);
    attachmentsDirty = false;
    for (auto& b : bodies) {
      if (b->compoundDirty) RebuildCompound(*b);
    }
    retiredShapes.clear();
    for (auto& b : bodies) SyncBody(*b);
    for (auto& j : joints) SyncJoint(*j);
  }

  void CollectOverlaps() {
    scratch.clear();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      if (o0->hasContactResponse() && o1->hasContactResponse()) continue;
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& point = m->getContactPoint(p);
        if (point.getDistance() > 0) continue;
        ColliderRecord* r0 = Resolve(o0, point.m_index0);
        ColliderRecord* r1 = Resolve(o1, point.m_index1);
        if (!r0 || !r1 || r0 == r1) continue;
        if (r0->id > r1->id) std::swap(r0, r1);
        scratch.push_back({r0->id, r1->id, r0, r1});
      }
    }
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    // Exits first, then enters, each in id order.
    std::size_t i = 0, k = 0;
    std::vector<TriggerEvent> enters;
    while (i < overlaps.size() || k < scratch.size()) {
      if (k == scratch.size() || (i < overlaps.size() && overlaps[i] < scratch[k])) {
        events.push_back({overlaps[i].ra->ref, overlaps[i].rb->ref, false});
        ++i;
      } else if (i == overlaps.size() || scratch[k] < overlaps[i]) {
        enters.push_back({scratch[k].ra->ref, scratch[k].rb->ref, true});
        ++k;
      } else {
        ++i;
        ++k;
      }
    }
    events.insert(events.end(), enters.begin(), enters.end());
    overlaps.swap(scratch);
  }

  void Step(float dt) {
    SortBodies();
    Sync();
    if (dt > 0 && std::isfinite(dt)) world->stepSimulation(dt, 0);
    WriteBack();
    CollectOverlaps();
  }

  static bool InWorld(const Collider* c) {
    return c && c->record_ && !c->IsMarkedForDestroy() && !c->gameObject().IsMarkedForDestroy() &&
           c->gameObject().activeInHierarchy();
  }

  static void Deliver(const Ref<Collider>& self, const Ref<Collider>& other, bool enter) {
    // Index loop, everything looked up again before each call: a callback may add components, deactivate
    // or destroy either object.
    for (std::size_t i = 0;; ++i) {
      Collider* me = self.Get();
      Collider* them = other.Get();
      if (!InWorld(me) || !InWorld(them)) return;
      const auto& components = me->gameObject().components();
      if (i >= components.size()) return;
      auto* b = dynamic_cast<Behaviour*>(components[i].get());
      if (!b || b->IsMarkedForDestroy() || !b->IsAwake() || !b->isActiveAndEnabled()) continue;
      if (enter) {
        b->OnTriggerEnter(*them);
      } else {
        b->OnTriggerExit(*them);
      }
    }
  }

  void Dispatch() {
    auto pending = std::move(events);
    events.clear();
    for (auto& e : pending) {
      Deliver(e.a, e.b, e.enter);
      Deliver(e.b, e.a, e.enter);
    }
  }
};

// ---------------------------------------------------------------- PhysicsWorld

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

PhysicsWorld::PhysicsWorld(PhysicsOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  if (gCurrent) throw std::logic_error("only one physics world may run at a time");
  gCurrent = this;
  // Components already awake when the world starts join it now.
  if (Engine::HasCurrent()) {
    std::vector<Rigidbody*> rbs;
    std::vector<Collider*> cols;
    std::vector<Joint*> js;
    Engine::Current().ForEachObject([&](GameObject& o) {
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

PhysicsWorld::~PhysicsWorld() {
  if (Engine::HasCurrent()) Engine::Current().RemoveModule(this);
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
  m.joints.clear();
  for (auto& b : m.bodies) {
    b->body->setCollisionShape(b->empty.get());
    b->compound.reset();
  }
  m.bodies.clear();
  m.colliders.clear();
  gCurrent = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return gCurrent; }

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::AfterPhysicsStep() { impl_->Dispatch(); }

const LayerCollisionTable& PhysicsWorld::layers() const { return impl_->options.layers; }

void PhysicsWorld::SetLayers(const LayerCollisionTable& table) {
  impl_->options.layers = table;
  // Re-adding every object re-filters its pairs.
  for (auto& c : impl_->colliders) {
    c->placed = false;
    c->layer = -1000;
  }
  for (auto& b : impl_->bodies) b->layer = -1000;
}

Vector3 PhysicsWorld::gravity() const { return impl_->options.gravity; }

void PhysicsWorld::SetGravity(Vector3 g) {
  impl_->options.gravity = g;
  impl_->world->setGravity(ToBt(g));
  for (auto& b : impl_->bodies) {
    if (!b->rigidbody->useGravity) b->body->setGravity(btVector3(0, 0, 0));
    b->body->activate(true);
  }
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::JointCount() const {
  return static_cast<int>(std::count_if(impl_->joints.begin(), impl_->joints.end(),
                                        [](const auto& j) { return j->constraint != nullptr; }));
}

void PhysicsWorld::Add(Rigidbody& body) { impl_->AddBody(body); }
void PhysicsWorld::Remove(Rigidbody& body) { impl_->RemoveBody(body); }
void PhysicsWorld::Add(Collider& collider) { impl_->AddCollider(collider); }
void PhysicsWorld::Remove(Collider& collider) { impl_->RemoveCollider(collider); }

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
  std::erase_if(impl_->joints, [rec](const auto& p) { return p.get() == rec; });
}

Vector3 PhysicsWorld::Velocity(const Rigidbody& body) const {
  return body.record_ ? FromBt(body.record_->body->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::SetVelocity(Rigidbody& body, Vector3 v) {
  if (!body.record_ || body.isKinematic || !impl_->Accept(body, v, "velocity")) return;
  body.record_->body->setLinearVelocity(ToBt(v) * body.record_->body->getLinearFactor());
  body.record_->body->activate(true);
}

Vector3 PhysicsWorld::AngularVelocity(const Rigidbody& body) const {
  return body.record_ ? FromBt(body.record_->body->getAngularVelocity()) : Vector3{};
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& body, Vector3 w) {
  if (!body.record_ || body.isKinematic || !impl_->Accept(body, w, "angular velocity")) return;
  float cap = body.maxAngularVelocity;
  if (std::isfinite(cap) && cap >= 0 && w.magnitude() > cap) w = w.normalized() * cap;
  body.record_->body->setAngularVelocity(ToBt(w) * body.record_->body->getAngularFactor());
  body.record_->body->activate(true);
}

void PhysicsWorld::AddForce(Rigidbody& body, Vector3 f, int mode) {
  if (!body.record_ || body.isKinematic || !impl_->Accept(body, f, "force")) return;
  btRigidBody& b = *body.record_->body;
  switch (static_cast<ForceMode>(mode)) {
    case ForceMode::Force: b.applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(f) * (b.getInvMass() > 0 ? 1 / b.getInvMass() : 0)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(f) * b.getLinearFactor()); break;
  }
  b.activate(true);
}

void PhysicsWorld::AddTorque(Rigidbody& body, Vector3 t, int mode) {
  if (!body.record_ || body.isKinematic || !impl_->Accept(body, t, "torque")) return;
  btRigidBody& b = *body.record_->body;
  float dt = Engine::HasCurrent() ? Engine::Current().fixedDeltaTime() : 0.02f;
  switch (static_cast<ForceMode>(mode)) {
    case ForceMode::Force: b.applyTorque(ToBt(t)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(t)); break;
    case ForceMode::Acceleration: b.setAngularVelocity(b.getAngularVelocity() + ToBt(t) * dt * b.getAngularFactor()); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + ToBt(t) * b.getAngularFactor()); break;
  }
  b.activate(true);
}

Vector3 PhysicsWorld::WorldCenterOfMass(const Rigidbody& body) const {
  if (!body.record_) return body.transform().position();
  return body.transform().position() + body.transform().rotation() * body.record_->centerOfMass;
}

bool PhysicsWorld::IsSleeping(const Rigidbody& body) const {
  return body.record_ && body.record_->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(Rigidbody& body) {
  if (body.record_) body.record_->body->activate(true);
}

// ---------------------------------------------------------------- raycast

namespace {

struct LayerRayCallback final : btCollisionWorld::RayResultCallback {
  std::uint32_t layerMask = 0;
  bool hitTriggers = true;
  ColliderRecord* hit = nullptr;
  btVector3 normal;

  // Layers are tested per shape in addSingleResult; the broadphase groups say nothing about rays.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* c = PhysicsWorld::Impl::Resolve(r.m_collisionObject, child);
    if (!c) return m_closestHitFraction;
    int layer = c->collider->gameObject().layer;
    if (layer < 0 || layer > 31 || !(layerMask >> layer & 1u)) return m_closestHitFraction;
    if (c->isTrigger && !hitTriggers) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit = c;
    return r.m_hitFraction;
  }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) {
  Vector3 dir = direction.normalized();
  if (!Finite(origin) || dir.sqrMagnitude() == 0 || std::isnan(maxDistance) || maxDistance <= 0) return std::nullopt;
  // Rays beyond a few kilometres gain nothing and lose precision.
  float length = std::min(maxDistance, 1.0e5f);
  impl_->Sync();
  impl_->world->updateAabbs();
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  LayerRayCallback cb;
  cb.layerMask = layerMask;
  cb.hitTriggers = hitTriggers;
  impl_->world->rayTest(from, to, cb);
  if (!cb.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = cb.hit->collider;
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(cb.normal.normalized());
  return hit;
}

}  // namespace wc
