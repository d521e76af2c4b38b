/*
 * Answers a strike with a haptic pulse, then shakes the camera in a coroutine. Awake claims the
 * singleton and Start looks up the camera's transform, which the shake depends on.
 */
#include "game/gameplay/ImpulseManager.h"

#include "engine/core/GameObject.h"
#include "game/foundation/SingletonBehaviour.h"
#include "game/gameplay/TapticActiveManager.h"

namespace wc {

void ImpulseManager::Awake() { ClaimSingleton(Singleton, *this); }

void ImpulseManager::Start() {
  if (GameObject* camera = _camera.Get()) _transform = Ref<Transform>(camera->transform());
}

void ImpulseManager::Impulse(Vector3 /*position*/) {
  if (TapticActiveManager* taptic = TapticActiveManager::Instance()) taptic->Impact();
  Shake(IMPULSE_DURATION, IMPULSE_MAGNITUDE);
}

void ImpulseManager::Shake(float duration, float magnitude) { DoShake(duration, magnitude); }

void ImpulseManager::DoShake(float duration, float magnitude) {
  // Empty without a camera or before Start; the shake is then skipped.
  if (_transform.IsEmpty()) return;
  StartCoroutine(_shaker.Shake(_transform, duration, magnitude));
}

}  // namespace wc
