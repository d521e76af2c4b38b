#pragma once
// Where in a window the game draws. A game laid out for a portrait phone extends its view over any aspect its
// sets and layouts were made for; beyond that it keeps the nearest such aspect and leaves bars, beside the
// view in a landscape window and above and below it in a very tall one, so nothing is cut off and no edge of
// a set shows.
namespace wc {

// A rectangle of pixels, origin at the bottom-left of the window.
struct ViewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ViewRect&) const = default;
};

struct AspectRange {
  float minAspect = 0;  // width / height; 0 is no limit
  float maxAspect = 0;
};

// All of a `width` x `height` window while its aspect lies within `range`, else the largest centred rectangle
// of the nearest limit.
ViewRect FitView(int width, int height, AspectRange range);

}  // namespace wc
