/*
 * Keeps width, height and ratio in separate atomics; SetSize replaces only positive values, so
 * SetSize(0, 720) keeps the width, changes the height and resets the ratio to 1.
 */
#include "engine/render/Screen.h"

#include <atomic>

namespace wc {
namespace {
std::atomic<int> gWidth{Screen::kDefaultWidth};
std::atomic<int> gHeight{Screen::kDefaultHeight};
std::atomic<float> gRatio{1.0f};
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
float Screen::pixelRatio() { return gRatio; }
void Screen::SetSize(int width, int height, float pixelRatio) {
  if (width > 0) gWidth = width;
  if (height > 0) gHeight = height;
  if (pixelRatio > 0) gRatio = pixelRatio;
}

}  // namespace wc
