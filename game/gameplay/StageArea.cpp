#include "game/gameplay/StageArea.h"

#include "engine/core/Log.h"
#include "game/foundation/SingletonBehaviour.h"

namespace wc {

void StageArea::Awake() { ClaimSingleton(Singleton, *this); }

void StageArea::Start() {
  if (!_measured) MeasureBounds();
}

void StageArea::MeasureBounds() {
  Transform* lt = _leftTop.Get();
  Transform* rb = _rightBottom.Get();
  if (!lt || !rb) {
    Log::Error("StageArea on '" + gameObject().name + "' needs both corner markers");
    return;
  }
  _left = lt->position().x;
  _right = rb->position().x;
  _top = lt->position().y;
  _bottom = rb->position().y;
  _measured = true;
}

}  // namespace wc
