#pragma once
// Draws a mesh at its object's transform with a material.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Registration.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class MeshRenderer final : public Behaviour {
 public:
  Material material;
  // Objects draw in the camera's culling mask when their layer bit is set there.
  std::shared_ptr<const Mesh> mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
  // A built-in shape by name; false (and the mesh kept) for an unknown name.
  bool SetBuiltinMesh(const std::string& name);
  const std::string& meshName() const { return meshName_; }

  static void Fields(FieldTable<MeshRenderer>& t);

  // An enabled renderer is in the renderer's lists (it draws once it has a mesh).
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<const Mesh> mesh_;
  std::string meshName_;
  Registration drawn_;
};

}  // namespace wc
