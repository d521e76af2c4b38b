#include "game/gameplay/ShakeRoutine.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace wc {

Routine ShakeTransform(Ref<Transform> target, float duration, float magnitude) {
  Transform* t = target.Get();
  if (!t) co_return;
  Vector3 pos = t->localPosition();
  float elapsed = 0;
  while (elapsed < duration) {
    t = target.Get();
    if (!t) co_return;
    float r1 = Random::Range(-1.0f, 1.0f);
    float r2 = Random::Range(-1.0f, 1.0f);
    t->SetLocalPosition({pos.x + r1 * magnitude, pos.y + r2 * magnitude, pos.z});
    elapsed += Time::deltaTime();
    co_await NextFrame{};
  }
  if ((t = target.Get())) t->SetLocalPosition(pos);
}

}  // namespace wc
