// The engine's objects and their lifecycle: creation, waking, enabling and disabling, the destroy queue and
// the move to the persistent scene.
#include <algorithm>
#include <unordered_set>

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/HookGuard.h"
#include "engine/core/Log.h"

namespace wc {

using engine_detail::Guarded;

// ---------------------------------------------------------------- objects and lifecycle

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
  WC_CHECK_MAIN_THREAD("Creating a scene object");
  // An object made under a parent goes into that parent's scene; with no parent, or a parent
  // without a scene, it goes into the active one.
  Scene& scene = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *activeScene_;
  GameObject* o = scene.CreateObject(std::move(name), parent);
  if (!IsBuilding()) WakeHierarchy(*o);
  return o;
}

void Engine::OnComponentAttached(Component& c) {
  WC_CHECK_MAIN_THREAD("Adding a component");
  NoteStructureChanged();
  if (IsBuilding() || !c.gameObject().activeInHierarchy()) return;
  if (!c.awake_) {
    c.awake_ = true;
    Guarded(c, "Awake", [&] { c.Awake(); });
  }
  SendEnable(c);
}

// enabledNotified_ is set before the hook runs, so calling back into this method from OnEnable
// sends nothing twice, and a hook that throws still gets its matching OnDisable later. A component
// that is not a Behaviour has no enabled flag and counts as enabled.
void Engine::SendEnable(Component& c) {
  if (c.enabledNotified_ || c.markedForDestroy_) return;
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (b && !b->enabled_) return;
  c.enabledNotified_ = true;
  Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  if (b && !b->started_) hasPendingStarts_ = true;
}

// Unlike SendEnable, this does not test markedForDestroy_: a component waiting to be destroyed
// must still get the OnDisable that pairs with its OnEnable.
void Engine::SendDisable(Component& c) {
  if (!c.enabledNotified_) return;
  c.enabledNotified_ = false;
  Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

void Engine::Wake(GameObject& o) {
  if (o.markedForDestroy_ || !o.activeInHierarchy()) return;
  // An Awake or OnEnable may add components and grow the vector, so the loop goes by index and
  // reads the size afresh. Components added this way are already awake when the loop reaches them,
  // and the flags make the second visit do nothing.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.markedForDestroy_) continue;
    if (!c.awake_) {
      c.awake_ = true;
      Guarded(c, "Awake", [&] { c.Awake(); });
    }
    SendEnable(c);
  }
}

void Engine::WakeHierarchy(GameObject& root) {
  WC_CHECK_MAIN_THREAD("Engine::WakeHierarchy");
  // File order: the object, then its children depth first.
  std::vector<GameObject*> order;
  // The order is fixed before a hook runs, so hooks that create or re-parent objects cannot
  // disturb the walk.
  std::vector<GameObject*> todo{&root};
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    order.push_back(o);
    auto& kids = o->transform().children();
    // Children are pushed in reverse because the stack hands back the last one first. With
    // children A and B, B is pushed before A, so A and everything under it come out before B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(&(*it)->gameObject());
  }
  for (GameObject* o : order) Wake(*o);
}

void Engine::OnActiveChanged(GameObject& object, bool was) {
  WC_CHECK_MAIN_THREAD("GameObject::SetActive");
  bool now = object.activeInHierarchy();
  // Switching an object under an inactive parent leaves it inactive either way, so no hook is due.
  if (was == now || IsBuilding()) return;
  if (now) {
    WakeHierarchy(object);
    return;
  }
  std::vector<GameObject*> todo{&object};
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    for (auto& c : o->components_) {
      SendDisable(*c);
      // This does not depend on the enabled flag: a disabled behaviour may still have routines,
      // since disabling alone does not stop them.
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) StopRoutinesOf(*b);
    }
    for (Transform* t : o->transform().children()) todo.push_back(&t->gameObject());
  }
}

void Engine::OnBehaviourEnabledChanged(Behaviour& b) {
  WC_CHECK_MAIN_THREAD("Behaviour::SetEnabled");
  // On an inactive object only the flag has changed; Wake reads it once the object becomes active.
  if (IsBuilding() || !b.gameObject().activeInHierarchy() || b.markedForDestroy_) return;
  if (b.enabled_) {
    if (!b.awake_) {
      b.awake_ = true;
      Guarded(b, "Awake", [&] { b.Awake(); });
    }
    SendEnable(b);
  } else {
    SendDisable(b);
  }
}

// Marks objects only. Their components are marked in DestroyNow, just before they get their last
// hooks.
void Engine::MarkHierarchy(GameObject& object) {
  object.markedForDestroy_ = true;
  for (Transform* t : object.transform().children()) MarkHierarchy(t->gameObject());
}

void Engine::Destroy(GameObject& object) {
  WC_CHECK_MAIN_THREAD("Destroy");
  // Marked at once, so the object gets no more hooks and lookups pass it over; freed when the queue is flushed.
  if (object.markedForDestroy_) return;
  MarkHierarchy(object);
  destroyObjects_.push_back(Ref<GameObject>(object));
}

void Engine::Destroy(Component& component) {
  WC_CHECK_MAIN_THREAD("Destroy");
  if (dynamic_cast<Transform*>(&component)) {
    Log::Error("Destroying a Transform is not allowed; destroy its object instead.");
    return;
  }
  if (component.markedForDestroy_) return;
  component.markedForDestroy_ = true;
  destroyComponents_.push_back(Ref<Component>(component));
}

void Engine::FlushDestroyQueue() {
  // Destroying may queue more (OnDestroy handlers); loop until quiet.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // The queue is moved into a local list because the hooks below may call Destroy, which would
    // otherwise grow the vector being looped over. Such additions are picked up by the next round
    // of the outer loop.
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.Get();
      if (!c) continue;
      SendDisable(*c);
      if (auto* b = dynamic_cast<Behaviour*>(c)) StopRoutinesOf(*b);
      // A component that never woke gets no OnDestroy, so the hook can count on Awake having been
      // called.
      if (c->awake_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
      auto& list = c->gameObject_->components_;
      // Found by address after the hooks have run, since they may have changed the list. This
      // frees the component, so c must not be used afterwards.
      std::erase_if(list, [c](const auto& p) { return p.get() == c; });
      NoteStructureChanged();
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects) {
      if (GameObject* o = ref.Get()) DestroyNow(*o);
    }
  }
}

// Works in passes over the whole hierarchy: every OnDisable is sent before the first OnDestroy,
// and nothing in it is freed until the last OnDestroy has returned. A handler can therefore still
// reach its parent, children and sibling components.
void Engine::DestroyNow(GameObject& object) {
  NoteStructureChanged();
  Scene* scene = object.scene_;
  // Marked again because children may have been attached since Destroy marked the hierarchy.
  MarkHierarchy(object);
  std::vector<GameObject*> todo{&object};
  std::vector<GameObject*> all;
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    all.push_back(o);
    for (Transform* t : o->transform().children()) todo.push_back(&t->gameObject());
  }
  for (GameObject* o : all) {
    for (auto& c : o->components_) {
      c->markedForDestroy_ = true;
      SendDisable(*c);
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) StopRoutinesOf(*b);
    }
  }
  for (GameObject* o : all) {
    for (auto& c : o->components_) {
      if (c->awake_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
  }
  if (Transform* p = object.transform().parent()) {
    auto& siblings = p->children_;
    // The parent holds plain pointers to its children, so this one must go before the object is
    // freed.
    std::erase(siblings, &object.transform());
    object.transform().parent_ = nullptr;
    object.RefreshActiveInHierarchy();
  }
  // Only this hierarchy goes now: other objects marked this frame still owe their own OnDisable/OnDestroy.
  if (scene) {
    std::unordered_set<const GameObject*> doomed(all.begin(), all.end());
    std::erase_if(scene->objects_, [&](const auto& o) { return doomed.count(o.get()) > 0; });
  }
  NoteStructureChanged();  // OnDestroy handlers may have looked things up among the freed objects
}

void Engine::MoveToPersistentScene(GameObject& object) {
  WC_CHECK_MAIN_THREAD("DontDestroyOnLoad");
  NoteStructureChanged();
  // The tree is taken from its root, even when a child was passed in, so that one hierarchy is not
  // split between two scenes.
  GameObject& root = object.transform().root().gameObject();
  Scene* from = root.scene_;
  if (!from || from == persistentScene_.get()) return;
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> todo{&root};
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    subtree.push_back(o);
    for (Transform* t : o->transform().children()) todo.push_back(&t->gameObject());
  }
  // Keep creation order inside both scenes.
  auto& src = from->objects_;
  for (auto it = src.begin(); it != src.end();) {
    if (std::find(subtree.begin(), subtree.end(), it->get()) != subtree.end()) {
      persistentScene_->Append(std::move(*it));
      it = src.erase(it);
    } else {
      ++it;
    }
  }
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  for (Scene* s : {activeScene_.get(), persistentScene_.get()}) {
    // Going by index lets the visitor create objects; those appended to the scene being walked are
    // visited too.
    for (std::size_t i = 0; i < s->objects_.size(); ++i) {
      if (!s->objects_[i]->markedForDestroy_) visit(*s->objects_[i]);
    }
  }
}

}  // namespace wc
