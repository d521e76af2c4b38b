#include "engine/platform/web/CanvasSize.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace wc::web {
namespace {

SDL_Window* gWindow = nullptr;

// SDL writes the box it was given into the canvas's style; that inline size would win over the page's own
// rules at the next resize, so it goes before the box is measured.
EM_JS(void, wc_clear_canvas_inline_size, (), {
  var canvas = Module['canvas'] || document.getElementById('canvas');
  if (canvas) {
    canvas.style.removeProperty('width');
    canvas.style.removeProperty('height');
  }
});

void Fit() {
  if (!gWindow) return;
  wc_clear_canvas_inline_size();
  double w = 0, h = 0;
  if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 || h < 1) return;
  // SDL makes the drawing buffer this size times devicePixelRatio (the window asks for high-DPI).
  SDL_SetWindowSize(gWindow, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  Fit();
  return EM_FALSE;
}

}  // namespace

void FollowCanvasBox(SDL_Window* window) {
  gWindow = window;
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
  Fit();
}

}  // namespace wc::web
