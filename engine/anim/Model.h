#pragma once
// Puts a model's node hierarchy under its object when it wakes: one child object per node, named after the
// node, with a MeshRenderer per mesh part. Headless runs build the same objects, so animations move the same
// transforms whether or not anything is drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ModelAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class Transform;

class Model final : public Behaviour {
 public:
  std::string model;                // assets/models/<model>.glb
  Shading shading = Shading::Toon;  // for every part
  Color tint = Color::white();      // multiplies every part's colour
  bool overTransparent = false;     // opaque parts drawn after the transparent meshes (Material)

  void Awake() override;
  // Builds the hierarchy now if it is not built yet; false when the model cannot be loaded.
  bool Build();
  const std::shared_ptr<const ModelAsset>& asset() const { return asset_; }
  // The object made for node `index` of the asset, or null.
  Transform* NodeTransform(int index) const;
  Transform* FindNode(const std::string& name) const;

  static void Fields(FieldTable<Model>& t);

 private:
  std::shared_ptr<const ModelAsset> asset_;
  std::vector<Ref<Transform>> nodes_;
  bool built_ = false;
};

}  // namespace wc
