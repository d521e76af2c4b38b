/*
 * Draws every random value from one shared generator, so a seed replays the same results only if
 * the calls come in the same order. The sphere and circle methods retry until a point fits, so
 * they use a varying number of draws.
 */
#include "engine/core/Random.h"

#include <random>

namespace wc {
namespace {
std::mt19937& Engine() {
  static std::mt19937 engine(5489u);
  return engine;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { Engine().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  // An empty range returns without using a draw.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(Engine());
}

float Random::value() {
  // A 32-bit draw scaled by its maximum reaches both 0 and 1.
  return static_cast<float>(static_cast<double>(Engine()()) / static_cast<double>(std::mt19937::max()));
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 v = insideUnitSphere();
    // Points within 0.01 of the centre are redrawn, since normalizing a near-zero vector gives no
    // dependable direction.
    if (v.sqrMagnitude() > 1e-4f) return v.normalized();
  }
}

}  // namespace wc
