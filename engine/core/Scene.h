#pragma once
// A loaded scene: it owns its scene objects, kept in creation order (file order for loaded scenes).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace wc {

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  // Creates an object in this scene (under `parent` when given). It is not woken here; see Engine.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> RootObjects() const;
  // The first object with this name, active or not.
  GameObject* Find(std::string_view name) const;
  // Drops objects created from `index` on that never woke (a template that failed halfway), unhooking them
  // from parents that stay.
  void DiscardUnwokenFrom(std::size_t index);

 private:
  friend class Engine;
  // Objects enter at the end of objects_, created or moved here; each takes the next number (sceneOrder).
  void Append(std::unique_ptr<GameObject> object);

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::uint64_t nextOrder_ = 1;
};

}  // namespace wc
