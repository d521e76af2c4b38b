#pragma once
// Chooses the level's target fish from the number of cleared levels, shows its picture in the request
// display, marks it, and hands it to the compass.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class Fish;
class SceneObjectPoly;
class TargetMarker;

class GameTargetFishSelecter : public Behaviour {
 public:
  static void Fields(FieldTable<GameTargetFishSelecter>& t);


  void Start() override;
  // `level` counts from 1.
  void Init(int level);

  Fish* target() const { return _target.Get(); }

  Ref<SceneObjectPoly> _uiFishPoly;
  Ref<TargetMarker> _targetMarker;
  std::vector<Ref<Fish>> _fishes;

 private:
  Ref<Fish> _target;
};

}  // namespace wc
