#pragma once
// Advances tweens once per frame by the frame's (scaled) time, in the render preparation stage. Add it to
// the engine before the UI module so the UI lays out this frame's tweened values.
#include "engine/core/Engine.h"

namespace wc::tween {

class TweenModule final : public EngineModule {
 public:
  void BeforeRender() override;
};

}  // namespace wc::tween
