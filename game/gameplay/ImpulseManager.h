#pragma once
// The strike's jolt: a haptic pulse and a short shake of the scene camera.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"
#include "game/gameplay/ShakeRoutine.h"

namespace wc {

class ImpulseManager : public Behaviour {
 public:
  static constexpr float IMPULSE_DURATION = 0.1f;
  static constexpr float IMPULSE_MAGNITUDE = 0.1f;

  static inline Ref<ImpulseManager> Singleton;

  static void Fields(FieldTable<ImpulseManager>& t) { t.Field("_camera", &ImpulseManager::_camera); }

  void Awake() override;
  void Start() override;

  // The position is not used: every strike shakes the whole view the same way.
  void Impulse(Vector3 position);
  void Shake(float duration, float magnitude);
  void DoShake(float duration, float magnitude);

  // The scene camera's object; its transform is shaken.
  Ref<GameObject> _camera;

 private:
  Ref<Transform> _transform;
  TransformShaker _shaker;
};

}  // namespace wc
