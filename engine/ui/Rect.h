/*
 * Plain value type for layout and drawing that stores one corner and a size and derives the far
 * edges and centre from them.
 */
#pragma once
// An axis-aligned rectangle: position is the lower-left corner (y up).
#include "engine/core/Math.h"

namespace wc::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // All four edges count as inside, so a zero-size rectangle still contains its corner.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
  bool operator==(const Rect&) const = default;
};

}  // namespace wc::ui
