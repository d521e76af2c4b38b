/*
 * Maps screen points onto a rectangle's plane by intersecting it with a ray. The containment test
 * builds on the local conversion, which builds on the world one, and that refreshes the layout
 * first so answers follow the current rectangle.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace wc::ui {

Vector2 RectTransformUtility::WorldToScreenPoint(const ScreenProjector* camera, Vector3 world) {
  if (!camera) return {world.x, world.y};
  Vector3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screen,
                                                              const ScreenProjector* camera, Vector3& world) {
  world = {};
  rect.LayoutChain();
  Transform& t = rect.transform();
  // Without a camera the ray starts at z -100000 and runs along +z, so the hit keeps the screen's
  // x and y.
  Ray ray = camera ? camera->ScreenPointToRay(screen) : Ray({screen.x, screen.y, -100000.0f}, {0, 0, 1});
  Vector3 n = t.rotation() * Vector3::back();
  Vector3 p0 = t.position();
  float denom = Vector3::Dot(ray.direction, n);
  if (std::fabs(denom) < 1e-6f) return false;
  // The normal stands both above and below the division, so its sign cancels and a rectangle
  // facing away is hit too.
  float d = Vector3::Dot(p0 - ray.origin, n) / denom;
  if (d < 0) return false;
  world = ray.GetPoint(d);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screen,
                                                              const ScreenProjector* camera, Vector2& local) {
  local = {};
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
  Vector3 l = rect.transform().InverseTransformPoint(world);
  local = {l.x, l.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform& rect, Vector2 screen,
                                                        const ScreenProjector* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, local)) return false;
  // Both sides are measured from the pivot, so they compare directly.
  return rect.rect().Contains(local);
}

}  // namespace wc::ui
