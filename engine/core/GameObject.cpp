/*
 * Gives an object its components, its position among the scene's roots and a cached active state
 * built from its own flag and its parent's state. SetActive and Attach change the object first and
 * then, if it is in a scene and the current context has an engine, tell the engine, which runs the
 * hooks. The constructor adds the Transform before anything else, so the other methods use
 * transform_ without a null check.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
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

void GameObject::RefreshActiveInHierarchy() {
  const Transform* p = transform_->parent();
  bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  activeInHierarchy_ = now;
  for (Transform* child : transform_->children()) {
    GameObject& c = child->gameObject();
    // Goes down only where the stored state is out of date. A child switched off by its own flag
    // already holds false, so its subtree is skipped.
    if (c.activeInHierarchy_ != (now && c.activeSelf_)) c.RefreshActiveInHierarchy();
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  if (Context::HasInCurrent<Engine>() && scene_) Context::Current().Get<Engine>().OnActiveChanged(*this, was);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->gameObject_ = this;
  component->behaviour_ = dynamic_cast<Behaviour*>(component.get());
  Component& c = *component;
  components_.push_back(std::move(component));
  if (Context::HasInCurrent<Engine>() && scene_) Context::Current().Get<Engine>().OnComponentAttached(c);
}

void GameObject::OnParentChanged() {
  // An object follows its new parent's scene, so a scene load never leaves it orphaned in another scene.
  Transform* p = transform_->parent();
  if (!p || p->gameObject().scene_ == scene_ || !scene_) return;
  if (Context::HasInCurrent<Engine>() && &Context::Current().Get<Engine>().persistentScene() == p->gameObject().scene_) {
    Context::Current().Get<Engine>().MoveToPersistentScene(*this);
  }
}

// Counts the roots listed before this object: with roots A and B, B gets 1.
int GameObject::RootIndex() const {
  if (!scene_) return 0;
  int index = 0;
  for (auto& o : scene_->objects()) {
    if (o.get() == this) return index;
    if (!o->transform().parent()) ++index;
  }
  return index;
}

}  // namespace wc
