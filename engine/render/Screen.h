#pragma once
// The size of the drawing surface in pixels. The display sets it; headless runs keep the portrait default.
#include "engine/core/Math.h"

namespace wc {

class Screen {
 public:
  static int width();
  static int height();
  static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
  // Window points to pixels (above 1 on high-DPI screens).
  static float pixelRatio();
  static void SetSize(int width, int height, float pixelRatio = 1.0f);

  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;
};

}  // namespace wc
