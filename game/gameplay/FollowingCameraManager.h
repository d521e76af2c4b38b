#pragma once
// Eases the camera toward a point set off from a target: behind it along its forward axis by
// `_baseDistance`, and `_baseCameraHeight` along world -z.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/FieldTable.h"

namespace wc {

class FollowingCameraManager : public Behaviour {
 public:
  static void Fields(FieldTable<FollowingCameraManager>& t) {
    t.Field("_camera", &FollowingCameraManager::_camera);
    t.Field("_target", &FollowingCameraManager::_target);
    t.Field("_baseDistance", &FollowingCameraManager::_baseDistance);
    t.Field("_baseCameraHeight", &FollowingCameraManager::_baseCameraHeight);
    t.Field("_chaseDamper", &FollowingCameraManager::_chaseDamper);
  }

  void Update() override;
  Vector3 DesiredPosition() const;

  Ref<Transform> _camera;
  Ref<Transform> _target;
  float _baseDistance = 0.0f;
  float _baseCameraHeight = 2.0f;
  float _chaseDamper = 3.0f;
};

}  // namespace wc
