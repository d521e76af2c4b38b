/*
 * Resolves node names to transforms once in Start, then copies body poses onto them in LateUpdate.
 * The entries of nodes, bound_ and bodies belong together by index, so the lists must be in the
 * same order.
 */
#include "game/gameplay/ArmPoseBinder.h"

#include "engine/anim/Model.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace wc {

void ArmPoseBinder::Fields(FieldTable<ArmPoseBinder>& t) {
    t.Field("model", &ArmPoseBinder::model);
    t.Field("nodes", &ArmPoseBinder::nodes);
    t.Field("bodies", &ArmPoseBinder::bodies);
    t.Field("hiddenNodes", &ArmPoseBinder::hiddenNodes);
  t.Field("nodeRotation", &ArmPoseBinder::nodeRotation);
  }

void ArmPoseBinder::Start() {
  Model* m = model.Get();
  if (!m) {
    Log::Error("ArmPoseBinder on '" + gameObject().name + "' has no model");
    return;
  }
  m->Build();
  if (nodes.size() != bodies.size()) {
    Log::Error("ArmPoseBinder on '" + gameObject().name + "' lists " + std::to_string(nodes.size()) + " nodes for " +
               std::to_string(bodies.size()) + " bodies");
  }
  bound_.clear();
  for (const std::string& name : nodes) {
    Transform* node = m->FindNode(name);
    if (!node) Log::Error("ArmPoseBinder on '" + gameObject().name + "': the model has no node '" + name + "'");
    // An unknown name still takes its slot, as an empty reference. Skipping it would shift every
    // later node onto the wrong body.
    bound_.push_back(Ref<Transform>(node));
  }
  for (const std::string& name : hiddenNodes) {
    if (Transform* node = m->FindNode(name)) node->gameObject().SetActive(false);
  }
  LateUpdate();
}

void ArmPoseBinder::LateUpdate() {
  // With five nodes and four bodies, the first four pairs still follow and the fifth node stays
  // put.
  std::size_t n = std::min(bound_.size(), bodies.size());
  for (std::size_t i = 0; i < n; ++i) {
    Transform* node = bound_[i].Get();
    Transform* body = bodies[i].Get();
    // Multiplied on the right, the correction applies in the body's own frame and turns with it.
    if (node && body) node->SetPositionAndRotation(body->position(), body->rotation() * nodeRotation);
  }
}

}  // namespace wc
