// Rays against the colliders as the transforms place them now, filtered by layer.
#include "engine/physics/PhysicsWorldImpl.h"

namespace wc {

// ---------------------------------------------------------------- raycast

namespace {

// Keeps the nearest hit that passes the layer and trigger tests. Bullet may report shapes in any
// order, and each accepted hit shortens the ray for the rest.
struct LayerRayCallback final : btCollisionWorld::RayResultCallback {
  std::uint32_t layerMask = 0;
  bool hitTriggers = true;
  ColliderRecord* hit = nullptr;
  btVector3 normal;

  // Layers are tested per shape in addSingleResult; the broadphase groups say nothing about rays.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet passes the child's index in this field; -1 means none was given.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* c = PhysicsWorld::Impl::Resolve(r.m_collisionObject, child);
    // Returning the unchanged fraction rejects a shape without shortening the ray, so whatever
    // lies behind it can still be hit.
    if (!c) return m_closestHitFraction;
    int layer = c->collider->gameObject().layer;
    // The range test must come before the shift, which is undefined for 32 or more.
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
  // Picks up transforms written since the last step; the boxes are then refreshed because rayTest
  // uses them to choose candidates.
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
  // The fraction runs from 0 to 1 along the ray: 0.25 of a length of 40 is a distance of 10.
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = FromBt(cb.normal.normalized());
  return hit;
}

}  // namespace wc
