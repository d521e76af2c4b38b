#pragma once
// Conversions between the world, the screen and a rectangle's local plane. `camera` null means a screen
// overlay (world units are screen pixels).
#include "engine/core/Math.h"
#include "engine/core/ScreenProjector.h"

namespace wc::ui {

class RectTransform;

class RectTransformUtility {
 public:
  // Screen pixels of a world point as `camera` sees it; with no camera the point's own x and y.
  static Vector2 WorldToScreenPoint(const ScreenProjector* camera, Vector3 world);
  // The point of `rect`'s plane under a screen point, in the rectangle's local coordinates (pivot origin).
  // False, with `local` left at (0,0), when the ray runs parallel to the plane or the plane is behind.
  static bool ScreenPointToLocalPointInRectangle(RectTransform& rect, Vector2 screen, const ScreenProjector* camera,
                                                 Vector2& local);
  static bool ScreenPointToWorldPointInRectangle(RectTransform& rect, Vector2 screen, const ScreenProjector* camera,
                                                 Vector3& world);
  static bool RectangleContainsScreenPoint(RectTransform& rect, Vector2 screen, const ScreenProjector* camera);
};

}  // namespace wc::ui
