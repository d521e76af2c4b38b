/*
 * Owns the objects of a scene in a list that keeps the order they were added in. New objects pass
 * through Append, which ties them to the scene and numbers them.
 */
#include "engine/core/Scene.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"

namespace wc {

Scene::~Scene() {
  // Children hold raw parent pointers: free objects without running hooks (the engine already tore the scene down).
  objects_.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = object.get();
  Append(std::move(object));
  // Parenting comes after Append, so the object already belongs to this scene when it is hooked
  // up.
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

void Scene::Append(std::unique_ptr<GameObject> object) {
  object->scene_ = this;
  object->sceneOrder_ = nextOrder_++;
  objects_.push_back(std::move(object));
}

// Builds a new list on each call, leaving out objects already marked for destruction.
std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> roots;
  for (auto& o : objects_) {
    if (!o->transform().parent() && !o->IsMarkedForDestroy()) roots.push_back(o.get());
  }
  return roots;
}

void Scene::DiscardUnwokenFrom(std::size_t index) {
  if (index >= objects_.size()) return;
  if (Context::HasInCurrent<Engine>()) Context::Current().Get<Engine>().NoteStructureChanged();
  // All are marked before any parent is examined, so the next loop can tell a parent that stays
  // from one that is also going. Only links to staying parents are cut; otherwise those parents
  // would keep children that the erase below frees.
  for (std::size_t i = index; i < objects_.size(); ++i) objects_[i]->markedForDestroy_ = true;
  for (std::size_t i = index; i < objects_.size(); ++i) {
    Transform* p = objects_[i]->transform().parent();
    if (p && !p->gameObject().markedForDestroy_) objects_[i]->transform().SetParent(nullptr, false);
  }
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index), objects_.end());
  if (Context::HasInCurrent<Engine>()) Context::Current().Get<Engine>().NoteStructureChanged();
}

GameObject* Scene::Find(std::string_view n) const {
  for (auto& o : objects_) {
    if (o->name == n && !o->IsMarkedForDestroy()) return o.get();
  }
  return nullptr;
}

}  // namespace wc
