// Overlaps involving a trigger, compared step to step, and the OnTriggerEnter / OnTriggerExit calls they make.
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/Behaviour.h"
#include "engine/core/HookGuard.h"

namespace wc {

void PhysicsWorld::Impl::CollectOverlaps() {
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

bool PhysicsWorld::Impl::InWorld(const Collider* c) {
  return c && c->record_ && !c->IsMarkedForDestroy() && !c->gameObject().IsMarkedForDestroy() &&
         c->gameObject().activeInHierarchy();
}

void PhysicsWorld::Impl::Deliver(const Ref<Collider>& self, const Ref<Collider>& other, bool enter) {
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
    // A failing callback is logged; the step's other overlaps are still delivered.
    if (enter) {
      engine_detail::Guarded(*b, "OnTriggerEnter", [&] { b->OnTriggerEnter(*them); });
    } else {
      engine_detail::Guarded(*b, "OnTriggerExit", [&] { b->OnTriggerExit(*them); });
    }
  }
}

void PhysicsWorld::Impl::Dispatch() {
  auto pending = std::move(events);
  events.clear();
  for (auto& e : pending) {
    Deliver(e.a, e.b, e.enter);
    Deliver(e.b, e.a, e.enter);
  }
}

}  // namespace wc
