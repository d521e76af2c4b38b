/*
 * Fits a view to a window by narrowing it or shortening it, then centring it. An empty window
 * returns before the division. For 1920x1080 and maxAspect 0.75, the view is 810 wide at x 555.
 */
#include "engine/core/ViewFit.h"

#include <algorithm>
#include <cmath>

namespace wc {

ViewRect FitView(int width, int height, AspectRange range) {
  ViewRect view{0, 0, std::max(width, 0), std::max(height, 0)};
  if (width <= 0 || height <= 0) return view;
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  if (range.maxAspect > 0 && aspect > range.maxAspect) {
    view.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * range.maxAspect)));
    view.x = (width - view.width) / 2;
  } else if (range.minAspect > 0 && aspect < range.minAspect) {
    view.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) / range.minAspect)));
    view.y = (height - view.height) / 2;
  }
  return view;
}

}  // namespace wc
