// The smallest SDL2 + WebGL 2 page: an SDL window with a GLES 3 context on the canvas, cleared and swapped by
// the browser's frame loop. The game's first-frame time is measured against this page, built and loaded the
// same way, so the figure says what the game adds over an empty GL page.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>

#include <cstdio>

namespace {

SDL_Window* window = nullptr;
int frames = 0;
int fingerMoves = 0;

void Frame() {
  // A colour that changes each frame, so a screenshot shows the loop runs.
  const float shade = static_cast<float>(frames % 60) / 60.0f;
  glClearColor(0.10f, 0.35f + 0.3f * shade, 0.55f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  if (frames == 0) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    std::printf("bare: first frame drawn at %.1f ms (%dx%d)\n", emscripten_performance_now(), w, h);
    // The page hears of the first frame the way the game's page does.
    EM_ASM({
      if (typeof Module['onFirstFrame'] === 'function') Module['onFirstFrame']();
    });
  }
  ++frames;
  // Touches are logged so the browser test can see its synthetic drags arrive through SDL.
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_FINGERDOWN) {
      fingerMoves = 0;
      std::printf("bare: finger down at %.3f,%.3f\n", event.tfinger.x, event.tfinger.y);
    } else if (event.type == SDL_FINGERMOTION) {
      ++fingerMoves;
    } else if (event.type == SDL_FINGERUP) {
      std::printf("bare: finger up at %.3f,%.3f after %d moves\n", event.tfinger.x, event.tfinger.y, fingerMoves);
    }
  }
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("bare: error: SDL_Init failed: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(cssW),
                            static_cast<int>(cssH), SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) {
    std::printf("bare: error: no GLES 3 context: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("bare: %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}
