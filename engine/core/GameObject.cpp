#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace wc {

GameObject::GameObject(std::string n) : name(std::move(n)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    if (!t->gameObject().activeSelf_) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  if (Engine::HasCurrent() && scene_) Engine::Current().OnActiveChanged(*this, was);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->gameObject_ = this;
  component->behaviour_ = dynamic_cast<Behaviour*>(component.get());
  Component& c = *component;
  components_.push_back(std::move(component));
  if (Engine::HasCurrent() && scene_) Engine::Current().OnComponentAttached(c);
}

void GameObject::OnParentChanged() {
  // An object follows its new parent's scene, so a scene load never leaves it orphaned in another scene.
  Transform* p = transform_->parent();
  if (!p || p->gameObject().scene_ == scene_ || !scene_) return;
  if (Engine::HasCurrent() && &Engine::Current().persistentScene() == p->gameObject().scene_) {
    Engine::Current().MoveToPersistentScene(*this);
  }
}

int GameObject::RootIndex() const {
  if (!scene_) return 0;
  int index = 0;
  for (auto& o : scene_->objects()) {
    if (o.get() == this) return index;
    if (!o->transform().parent()) ++index;
  }
  return index;
}

Scene::~Scene() {
  // Children hold raw parent pointers: free objects without running hooks (the engine already tore the scene down).
  objects_.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = object.get();
  raw->scene_ = this;
  objects_.push_back(std::move(object));
  if (parent) raw->transform().SetParent(parent, false);
  return raw;
}

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> roots;
  for (auto& o : objects_) {
    if (!o->transform().parent() && !o->IsMarkedForDestroy()) roots.push_back(o.get());
  }
  return roots;
}

void Scene::DiscardUnwokenFrom(std::size_t index) {
  if (index >= objects_.size()) return;
  if (Engine::HasCurrent()) Engine::Current().NoteStructureChanged();
  for (std::size_t i = index; i < objects_.size(); ++i) objects_[i]->markedForDestroy_ = true;
  for (std::size_t i = index; i < objects_.size(); ++i) {
    Transform* p = objects_[i]->transform().parent();
    if (p && !p->gameObject().markedForDestroy_) objects_[i]->transform().SetParent(nullptr, false);
  }
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index), objects_.end());
  if (Engine::HasCurrent()) Engine::Current().NoteStructureChanged();
}

GameObject* Scene::Find(std::string_view n) const {
  for (auto& o : objects_) {
    if (o->name == n && !o->IsMarkedForDestroy()) return o.get();
  }
  return nullptr;
}

}  // namespace wc
