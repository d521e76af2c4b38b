// Colliders: their records and shapes, and whether each is part of a body's compound or an object of its own.
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"

namespace wc {

// A collider that already has a record is left as it is. The new record starts without shape,
// object or body; SyncCollider fills those in.
void PhysicsWorld::Impl::AddCollider(Collider& c) {
  if (c.record_) return;
  auto rec = std::make_unique<ColliderRecord>();
  rec->id = nextId++;
  rec->collider = &c;
  rec->ref = Ref<Collider>(c);
  // The vector owns records through unique_ptr, so this raw pointer stays good when `colliders`
  // grows and moves its elements.
  c.record_ = rec.get();
  colliders.push_back(std::move(rec));
}

// The order matters: the object leaves the world first, then the shape is retired or left to die
// with the record, then every list naming the record lets go of it, and the record is freed last.
void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
  ColliderRecord* rec = c.record_;
  if (!rec) return;
  RemoveObject(*rec);
  if (rec->inCompound && rec->body) rec->body->compoundDirty = true;
  // Without a body, only the collider's own object used the shape, and that has just left the
  // world, so the shape can be freed together with the record.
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
  // This frees the record, so `rec` may only be compared from here on, never read.
  std::erase_if(colliders, [rec](const auto& p) { return p.get() == rec; });
}

void PhysicsWorld::Impl::RemoveObject(ColliderRecord& c) {
  if (c.object && c.objectInWorld) world->removeCollisionObject(c.object.get());
  c.objectInWorld = false;
}

// Bullet takes the filter group and mask when an object is added, so a changed layer needs the
// object taken out and put back. The activation state is forced because Bullet's ordinary setter
// won't replace DISABLE_DEACTIVATION, which would stick after a trigger turns solid.
void PhysicsWorld::Impl::AddObject(ColliderRecord& c) {
  RemoveObject(c);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object->setCollisionFlags(flags);
  // Triggers are checked against sleeping bodies and static colliders too.
  c.object->forceActivationState(c.isTrigger ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  world->addCollisionObject(c.object.get(), GroupOf(c.layer), MaskOf(c.layer));
  c.objectInWorld = true;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(const ScaledShape& s) {
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
      float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
      // The margin is at most half the smallest half extent, so a thin box keeps a core inside it:
      // half extents of 0.5 give 0.04, while a smallest one of 0.02 gives 0.01.
      box->setMargin(std::min(0.04f, smallest * 0.5f));
      return box;
    }
    case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(s.radius);
    // Bullet's capsule height is the distance between the cap centres, not the full length: radius
    // 0.5 and halfSegment 0.5 pass 1 and make a capsule 2 long. Directions other than 0 and 2 mean
    // the y axis.
    case ColliderShape::Kind::Capsule:
      if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfSegment);
      if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfSegment);
      return std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfSegment);
  }
  return nullptr;
}

// Works in a fixed order: shape, attachment, then placement, because the later steps need to know
// whether the shape was replaced. A compound is not rebuilt here, only marked through
// compoundDirty.
void PhysicsWorld::Impl::SyncCollider(ColliderRecord& c) {
  Collider& col = *c.collider;
  const Transform& t = col.transform();
  unsigned version = t.version();
  // Versions add up the ancestors' counts, so a new parent is checked as well.
  bool moved = !c.placed || version != c.version || t.parent() != c.parent;

  // The body found last time is reused while neither the transform nor any attachment has changed,
  // which avoids a new search.
  BodyRecord* body = moved || attachmentsDirty ? FindBody(t) : c.body;
  bool trigger = col.isTrigger;
  int layer = col.gameObject().layer;
  if ((layer < 0 || layer > 31) && !c.warnedLayer) {
    Log::Warning(Describe(col) + " is on layer " + std::to_string(layer) + ", outside 0..31; it meets nothing.");
    c.warnedLayer = true;
  }

  // Shape
  ColliderShape shape = col.shape();
  // Mirrored objects have negative scale, and sizes must be positive, so (-2, 1, 1) counts as (2,
  // 1, 1).
  Vector3 scale = moved ? Abs(t.lossyScale()) : c.builtScale;
  bool reshaped = false;
  if (!c.shape || !(shape == c.builtShape) || !(scale == c.builtScale)) {
    if (!ScaleShape(shape, scale, c.scaled) && !c.warnedShape) {
      Log::Warning(Describe(col) + " has a size, radius, height, direction or scale that is not valid; "
                   "it is built from the smallest valid values.");
      c.warnedShape = true;
    }
    // The collider's own object or the body's compound may still point at the old shape, so it is
    // kept alive instead of freed.
    if (c.shape) retiredShapes.push_back(std::move(c.shape));
    c.shape = MakeShape(c.scaled);
    c.builtShape = shape;
    c.builtScale = scale;
    reshaped = true;
  }

  // Attachment: solid colliders of a body are part of its compound; the rest are objects of their own.
  bool standalone = trigger || body == nullptr;
  bool wasStandalone = c.object != nullptr && c.objectInWorld;
  // Both the body being left and the one being joined need a new compound. A solid collider turned
  // trigger on the same body marks that body through `c.body`, so the compound loses the child.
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
    // These changes need the object to be added again; movement alone only updates its transform.
    bool refilter = !wasStandalone || reshaped || layer != c.layer || trigger != c.isTrigger;
    c.layer = layer;
    c.isTrigger = trigger;
    if (moved || refilter) {
      Pose pose = ObjectPose(t);
      if (Finite(pose.position) && Finite(pose.rotation)) {
        // The shape is built around its own origin, so the collider's centre is turned into world
        // space and added to the position.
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
        // The offset is expressed in the body object's rotated but unscaled frame. With an
        // unrotated body at (1, 0, 0) and a collider at (3, 0, 0) it is (2, 0, 0).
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

}  // namespace wc
