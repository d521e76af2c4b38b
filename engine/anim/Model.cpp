/*
 * Turns a loaded model asset into child objects with mesh renderers, and keeps their transforms in
 * asset node order so that an Animator can address them by node index.
 */
#include "engine/anim/Model.h"

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace wc {

void Model::Awake() { Build(); }

bool Model::Build() {
  if (built_) return asset_ != nullptr;
  // Set before loading, so a failed load is not tried again; later calls report it through the
  // null asset_.
  built_ = true;
  if (model.empty()) return false;
  asset_ = LoadModel(model);
  if (!asset_) return false;
  Engine& engine = Context::Current().Get<Engine>();
  nodes_.clear();
  for (const ModelNode& node : asset_->nodes) {
    // The asset lists parents before their children, so the parent's entry in nodes_ already
    // exists.
    Transform* parent = node.parent >= 0 ? nodes_[static_cast<std::size_t>(node.parent)].Get() : &transform();
    GameObject* o = engine.CreateGameObject(node.name, parent);
    o->layer = gameObject().layer;
    Transform& t = o->transform();
    t.SetLocalPosition(node.translation);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    for (const ModelPart& part : node.parts) {
      auto* r = o->AddComponent<MeshRenderer>();
      r->SetMesh(part.mesh);
      r->material.baseColor = tint;
      r->material.shading = shading;
      // A tint alpha of 0.5 makes even opaque parts transparent, and the next line then drops
      // overTransparent for them.
      r->material.transparent = part.transparent || tint.a < 1.0f;
      r->material.overTransparent = overTransparent && !r->material.transparent;
    }
    nodes_.push_back(Ref<Transform>(t));
  }
  return true;
}

Transform* Model::NodeTransform(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return nullptr;
  return nodes_[static_cast<std::size_t>(index)].Get();
}

Transform* Model::FindNode(const std::string& name) const {
  // An unknown name gives index -1, which NodeTransform turns into null.
  return asset_ ? NodeTransform(asset_->FindNode(name)) : nullptr;
}

void Model::Fields(FieldTable<Model>& t) {
  t.Field("model", &Model::model);
  t.Field("shading", &Model::shading);
  t.Field("tint", &Model::tint);
  t.Field("overTransparent", &Model::overTransparent);
}

}  // namespace wc
