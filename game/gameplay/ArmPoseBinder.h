#pragma once
// Poses the nodes of a drawn model (the arm) after physics bodies: each listed node takes its body's
// world position and rotation every frame, so the art follows the simulated chain. Nodes listed under
// `hiddenNodes` are switched off (parts of the art the simulation leaves out). `nodeRotation` (Euler
// degrees) turns each node against its body, for art modelled along another axis than the bodies.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class Model;

class ArmPoseBinder : public Behaviour {
 public:
  static void Fields(FieldTable<ArmPoseBinder>& t);


  void Start() override;
  void LateUpdate() override;

  Ref<Model> model;
  std::vector<std::string> nodes;
  std::vector<Ref<Transform>> bodies;
  std::vector<std::string> hiddenNodes;
  Quaternion nodeRotation;

 private:
  std::vector<Ref<Transform>> bound_;
};

}  // namespace wc
