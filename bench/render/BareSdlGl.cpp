// The smallest SDL2 + OpenGL program: open the window (or offscreen surface), clear, swap once, say so, quit.
// Start-up of the game to its first frame is measured against this (startup.sh, bench/floor).
// With `--frames N` it clears and swaps N frames, each waited for as render_bench waits for its frames (one
// pixel read back), and prints "frame_ms <median>": the floor of a frame's cost and of a run's memory.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  int frames = 1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<double> frameMs;
  frameMs.reserve(static_cast<std::size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    const auto start = std::chrono::steady_clock::now();
    glClearColor(0.5f, 0.8f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    SDL_GL_SwapWindow(window);
    if (f == 0) std::fprintf(stderr, "first frame drawn\n");
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  if (frames > 1) {
    // The first frame pays for the driver's start; the rest are the steady cost.
    std::vector<double> steady(frameMs.begin() + 1, frameMs.end());
    std::nth_element(steady.begin(), steady.begin() + static_cast<std::ptrdiff_t>(steady.size() / 2), steady.end());
    std::printf("frame_ms %.4f\n", steady[steady.size() / 2]);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
