#include "game/gameplay/StopPointStack.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/gameplay/Fish.h"
#include "game/gameplay/StickEnd.h"

namespace wc {

void StopPointStack::Fields(FieldTable<StopPointStack>& t) {
  t.Field("spacing", &StopPointStack::spacing);
  t.Field("lowest", &StopPointStack::lowest);
}

void StopPointStack::Start() {
  StickEnd* end = gameObject().GetComponent<StickEnd>();
  Transform* stop = end ? end->StopPoint.Get() : nullptr;
  if (!stop) {
    Log::Error("StopPointStack on '" + gameObject().name + "' has no StickEnd with a StopPoint beside it");
    return;
  }
  _first = stop->localPosition();
  _stacked = 0;
  Ref<StopPointStack> self(this);
  for (Fish* fish : FindObjectsOfType<Fish>()) {
    Ref<Fish> struck(fish);
    fish->OnDied.AddListener([self, struck](bool) {
      StopPointStack* stack = self.Get();
      const Fish* f = struck.Get();
      if (stack && f) stack->OnStruck(*f);
    });
  }
}

void StopPointStack::OnStruck(const Fish& fish) {
  // A fish this stick carries hangs under the tip's parent; one that died elsewhere takes no place here.
  if (fish.transform().parent() != transform().parent()) return;
  StickEnd* end = gameObject().GetComponent<StickEnd>();
  Transform* stop = end ? end->StopPoint.Get() : nullptr;
  if (!stop) return;
  ++_stacked;
  Vector3 next = _first;
  next.y = std::max(lowest, _first.y - spacing * static_cast<float>(_stacked));
  stop->SetLocalPosition(next);
}

}  // namespace wc
