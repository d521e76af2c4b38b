#pragma once
// The physics world's insides, shared by the files that keep each part of it in step with the scene:
// BodySync.cpp (rigid bodies and the poses they write back), ColliderSync.cpp (colliders and their shapes),
// JointSync.cpp (joints), TriggerTracking.cpp (overlaps and the trigger calls), RayCasts.cpp (rays);
// PhysicsWorld.cpp holds the step that runs them in order. It names Bullet: only those files include it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorld.h"

namespace wc::physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Bullet's user index tells which record a collision object's user pointer is.
inline constexpr int kColliderObject = 1;
inline constexpr int kBodyObject = 2;

inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

inline bool SameOffset(const Pose& a, const Pose& b) {
  float tolerance = 1e-4f * (1.0f + a.position.magnitude());
  return (a.position - b.position).magnitude() <= tolerance && std::fabs(Quaternion::Dot(a.rotation, b.rotation)) > 0.99999f;
}

inline std::string Describe(const Component& c) { return c.TypeName() + " on '" + c.gameObject().name + "'"; }

inline int Depth(const Transform& t) {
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

}  // namespace wc::physics_detail

namespace wc {

// The records and the Bullet helpers are the world's own vocabulary; its parts use them unqualified.
using namespace physics_detail;

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsOptions o);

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

  // ------------------------------------------------------------ lookup (PhysicsWorld.cpp)

  BodyRecord* FindBody(const Transform& t) const;
  static ColliderRecord* Resolve(const btCollisionObject* object, int childIndex);

  int GroupOf(int layer) const { return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0; }
  int MaskOf(int layer) const { return static_cast<int>(options.layers.MaskOf(layer)); }

  // ------------------------------------------------------------ bodies (BodySync.cpp)

  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);

  // A value that is not finite would poison the whole simulation: it is dropped, with one warning per body.
  bool Accept(Rigidbody& rb, Vector3 v, const char* what);

  Pose ObjectPose(const Transform& t) const { return {t.position(), t.rotation()}; }

  btTransform BodyTransform(const BodyRecord& b, const Pose& object) const;

  void AddBodyToWorld(BodyRecord& b);
  void RemoveBodyFromWorld(BodyRecord& b);
  void ApplyMass(BodyRecord& b);
  void RebuildCompound(BodyRecord& b);
  void SyncBody(BodyRecord& b);
  void Damp(float dt);
  void WriteBack();

  // ------------------------------------------------------------ colliders (ColliderSync.cpp)

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void RemoveObject(ColliderRecord& c);
  void AddObject(ColliderRecord& c);
  std::unique_ptr<btCollisionShape> MakeShape(const ScaledShape& s);
  void SyncCollider(ColliderRecord& c);

  // ------------------------------------------------------------ joints (JointSync.cpp)

  void DropConstraint(JointRecord& j);
  void SyncJoint(JointRecord& j);

  // ------------------------------------------------------------ the step (PhysicsWorld.cpp)

  void SortBodies();
  void Sync();
  void Step(float dt);

  // ------------------------------------------------------------ triggers (TriggerTracking.cpp)

  void CollectOverlaps();
  static bool InWorld(const Collider* c);
  static void Deliver(const Ref<Collider>& self, const Ref<Collider>& other, bool enter);
  void Dispatch();
};

}  // namespace wc
