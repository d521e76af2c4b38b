/*
 * Moves the camera part of the remaining way on each update, so it trails a moving target.
 */
#include "game/gameplay/FollowingCameraManager.h"

#include "engine/core/Time.h"

namespace wc {

Vector3 FollowingCameraManager::DesiredPosition() const {
  Transform* target = _target.Get();
  if (!target) return Vector3::zero();
  return target->position() - target->forward() * _baseDistance + Vector3{0, 0, -1} * _baseCameraHeight;
}

void FollowingCameraManager::Update() {
  Transform* camera = _camera.Get();
  if (!camera || !_target) return;
  // With damper 3 and a 0.02 s frame, the blend factor is 0.06.
  camera->SetPosition(Vector3::Lerp(camera->position(), DesiredPosition(), Time::deltaTime() * _chaseDamper));
}

}  // namespace wc
