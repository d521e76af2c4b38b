/*
 * Plays the die state on the referenced animator, or logs an error without one.
 */
#include "game/result/FishResult.h"

#include "engine/core/Log.h"

namespace wc {

void FishResult::Die() {
  if (Animator* controller = _controller.Get()) {
    controller->Play(ANIM_DIE);
  } else {
    Log::Error("FishResult on '" + gameObject().name + "' has no animator");
  }
}

}  // namespace wc
