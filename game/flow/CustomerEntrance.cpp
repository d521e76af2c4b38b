#include "game/flow/CustomerEntrance.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/flow/SceneTransition.h"
#include "game/flow/StopPoint.h"

namespace wc {
namespace {

// Across the view only: the customer's feet may be below the picture's edge while it is plainly in sight.
bool InView(const Camera& camera, Vector3 point) {
  const Vector3 p = camera.WorldToScreenPoint(point);
  return p.z > 0 && p.x >= 0 && p.x <= camera.ScreenSize().x;
}

}  // namespace

void CustomerEntrance::Awake() {
  Customer* customer = _customer.Get();
  const StopPoint* stop = StopPoint::Singleton.Get();
  if (!customer || !stop || walkSeconds <= 0) return;  // the customer reports a missing stop point itself
  const Vector3 to = stop->transform().position();
  const Vector3 placed = customer->transform().position();
  Vector3 away = placed - to;
  const float length = away.magnitude();
  if (length < 1e-4f) return;
  away = away / length;

  // Where the walk comes into sight: the first point out of view along the walk, plus a margin; the scene's
  // own placement when the camera sees the whole line (or there is no camera).
  Vector3 entry = placed;
  if (const Camera* camera = Camera::main()) {
    constexpr float kStep = 0.05f;
    constexpr float kFarthest = 40.0f;
    for (float s = 0; s <= kFarthest; s += kStep) {
      if (!InView(*camera, to + away * s)) {
        entry = to + away * (s + margin);
        break;
      }
    }
  }

  const SceneTransition* transition = SceneTransition::Singleton.Get();
  const float covered = transition ? std::max(0.0f, transition->SecondsToHide() - revealLead) : 0.0f;
  // Walking at the in-sight pace from farther out, it reaches `entry` when the overlay uncovers the path.
  const Vector3 start = entry + (entry - to) * (covered / walkSeconds);
  customer->transform().SetPosition(start);
  customer->_duration = covered + walkSeconds;
}

}  // namespace wc
