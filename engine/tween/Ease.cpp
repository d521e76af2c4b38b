/*
 * Turns a time fraction into eased progress with one closed formula per curve, keeping no state
 * between calls. Evaluate clamps the time and picks the formula, handing bounce and elastic curves
 * to helpers that rely on that clamp. Every in-out curve passes through 0.5 at half time. EaseName
 * looks up the printable name by enumerator value.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace wc::tween {
namespace {

// Sets how far the back curves leave 0..1: InBack at 0.5 gives 0.25 * (1.35079 - 1.70158), about
// -0.088.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kPi = Mathf::PI;

// Four arcs of equal steepness, the last three shifted to dip at their middle. The added constants
// make neighbours meet at 1: the second arc's edges lie 0.5 / 2.75 from its centre, giving 0.25 +
// 0.75.
float OutBounce(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// The quarter-period shift s puts the sine at -1 when t is 1, so the curve lands on 1. At 0 the
// formula alone would give about -0.0005, hence the early return.
float InElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
  constexpr float period = 0.3f;
  constexpr float s = period / 4;
  t -= 1;
  return -(std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / period));
}

// InElastic with time and progress reversed; here the end needs the early return, as the formula
// gives about 1.0005 at 1.
float OutElastic(float t) {
  if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
  constexpr float period = 0.3f;
  constexpr float s = period / 4;
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / period) + 1;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // Must come first: outside 0..1 the circular curves would take square roots of negative numbers.
  t = Mathf::Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: { float u = t - 1; return 1 - u * u * u * u; }
    case Ease::InOutQuart: { float u = t - 1; return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u; }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: { float u = t - 1; return 1 + u * u * u * u * u; }
    case Ease::InOutQuint: { float u = t - 1; return t < 0.5f ? 16 * t * t * t * t * t : 1 + 16 * u * u * u * u * u; }
    // The power is still about 0.001 at 0, so the exact start is returned separately; OutExpo does
    // the same at its end.
    case Ease::InExpo: return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo: return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0 || t >= 1) return t;
      return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: { float u = t - 1; return std::sqrt(1 - u * u); }
    case Ease::InOutCirc:
      return t < 0.5f ? 0.5f * (1 - std::sqrt(1 - 4 * t * t))
                      : 0.5f * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
    case Ease::InBack: return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
    case Ease::OutBack: { float u = t - 1; return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1; }
    case Ease::InOutBack: {
      constexpr float s = kBackOvershoot * 1.525f;
      float u = t * 2;
      // The halves join at u = 1, where this gives 0.5 * (s + 1 - s) = 0.5 for any s.
      if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
      u -= 2;
      return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return t < 0.5f ? 0.5f * InElastic(t * 2) : 0.5f * OutElastic(t * 2 - 1) + 0.5f;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * OutBounce(2 * t - 1) + 0.5f;
  }
  // Reached only by a value that is no enumerator, which then runs linearly.
  return t;
}

std::string_view EaseName(Ease ease) {
  // The order must match the Ease enumerators, since the value is the index.
  static constexpr std::string_view names[] = {
      "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
      "InCubic",   "OutCubic",   "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
      "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
      "InOutCirc", "InBack",     "OutBack",    "InOutBack",    "InElastic", "OutElastic", "InOutElastic",
      "InBounce",  "OutBounce",  "InOutBounce"};
  auto i = static_cast<std::size_t>(ease);
  return i < std::size(names) ? names[i] : "Linear";
}

}  // namespace wc::tween
