#pragma once
// The shake of a struck fish and of the camera: jitters a transform's local position in its x-y plane for
// a while, one offset per frame, then puts it back where it was when the shake began.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

namespace wc {

Routine ShakeTransform(Ref<Transform> target, float duration, float magnitude);

}  // namespace wc
