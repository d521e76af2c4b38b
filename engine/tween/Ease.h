#pragma once
// Easing curves: each maps a time fraction 0..1 to a progress fraction (0 at 0, 1 at 1; some overshoot
// in between). Tweens ease out-quadratically unless told otherwise; sequences run linearly.
#include <string_view>

namespace wc::tween {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease kDefaultTweenEase = Ease::OutQuad;
inline constexpr Ease kDefaultSequenceEase = Ease::Linear;

// t outside 0..1 is clamped.
float Evaluate(Ease ease, float t);
std::string_view EaseName(Ease ease);

}  // namespace wc::tween
