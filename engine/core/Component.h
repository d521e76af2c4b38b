#pragma once
// A component lives on one scene object, which owns it. Engine modules (colliders, renderers) and game
// behaviours are components; the hooks below are called by the frame loop (see Engine.h).
#include <string>

#include "engine/core/Object.h"

namespace wc {

class GameObject;
class Transform;
class Collider;
class Behaviour;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  // The registered type name used by scene files and messages ("Transform", "Fish").
  virtual std::string TypeName() const;

  // Lifecycle hooks, all optional. Awake runs once, when the object is first active; OnEnable and OnDisable
  // follow activation; OnDestroy runs before the component is freed.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  bool IsAwake() const { return awake_; }
  bool IsMarkedForDestroy() const { return markedForDestroy_; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  Behaviour* behaviour_ = nullptr;  // this, when it is a behaviour: the frame loop skips the cast
  bool awake_ = false;
  bool enabledNotified_ = false;  // OnEnable sent and not yet matched by OnDisable
  bool markedForDestroy_ = false;
};

}  // namespace wc
