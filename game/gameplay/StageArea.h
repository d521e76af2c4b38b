#pragma once
// The swimming area of the game scene, between two corner markers. Fish read its horizontal bounds when
// they start; the bounds are measured once, in Start, or earlier by the first fish that starts before it.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class StageArea : public Behaviour {
 public:
  static inline Ref<StageArea> Singleton;

  static void Fields(FieldTable<StageArea>& t) {
    t.Field("_leftTop", &StageArea::_leftTop);
    t.Field("_rightBottom", &StageArea::_rightBottom);
  }

  void Awake() override;
  void Start() override;

  float Left() const { return _left; }
  float Right() const { return _right; }
  float Top() const { return _top; }
  float Bottom() const { return _bottom; }

  // Takes the four bounds from the markers' world positions, once.
  void MeasureBounds();
  bool HasBounds() const { return _measured; }

  Ref<Transform> _leftTop;
  Ref<Transform> _rightBottom;

 private:
  float _left = 0, _right = 0, _top = 0, _bottom = 0;
  bool _measured = false;
};

}  // namespace wc
