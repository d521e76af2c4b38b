/*
 * Plays one customer's reaction and hangs the fish on that customer. PlayMotion picks the animator
 * state first, then asks FishPoint for the transform to parent the fish to. The two halves are
 * independent: a missing animator is logged and the fish is still placed.
 */
#include "game/result/CustomerResult.h"

#include "engine/anim/Model.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace wc {

void CustomerResult::PlayMotion(bool isSuccess, Transform* fish) {
  const std::string state =
      isSuccess ? std::string(ANIM_SUCCESS)
                : ANIM_FAILURE[static_cast<std::size_t>(Random::Range(0, static_cast<int>(ANIM_FAILURE.size())))];
  if (Animator* animator = _animator.Get()) {
    animator->Play(state);
  } else {
    Log::Error("CustomerResult on '" + gameObject().name + "' has no animator");
  }
  if (!fish) return;
  Transform* point = FishPoint();
  if (!point) {
    Log::Error("CustomerResult on '" + gameObject().name + "' has no fish point");
    return;
  }
  // The local pose is reset after parenting, since these values are relative to the new parent;
  // the fish then sits exactly on the point and follows it.
  fish->SetParent(point);
  fish->SetLocalPosition(Vector3{0, 0, 0});
  fish->SetLocalRotation(Quaternion::identity());
  fish->SetLocalScale(Vector3{1, 1, 1});
}

Transform* CustomerResult::FishPoint() const {
  if (!_fishPointNode.empty()) {
    if (Model* model = gameObject().GetComponentInChildren<Model>(true)) {
      // The model is built before the lookup so that its nodes exist to be found.
      model->Build();
      if (Transform* node = model->FindNode(_fishPointNode)) return node;
    }
  }
  return _fishPoint.Get();
}

}  // namespace wc
