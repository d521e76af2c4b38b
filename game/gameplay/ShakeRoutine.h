#pragma once
// The shake of a struck fish and of the camera: jitters a transform's local position in its x-y plane for
// a while, one offset per frame, then puts it back at rest.
//
// A TransformShaker serves the shakes of one transform. Shakes that overlap (two strikes in quick
// succession) share the rest position that the first of them found, and the last one to end puts the
// transform back there; a shake never takes an offset position of another for the rest.
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace wc {

class TransformShaker {
 public:
  // Run the routine on the behaviour that owns the shaker (StartCoroutine).
  Routine Shake(Ref<Transform> target, float duration, float magnitude);

  struct State {
    Vector3 rest;
    int running = 0;
  };

 private:
  // Shared with the running routines, which may outlive the shaker by a frame when their owner goes.
  std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace wc
