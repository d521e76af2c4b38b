#include "engine/platform/ContextLoan.h"

#include <SDL.h>

#include <system_error>

#include "engine/core/WorkQueue.h"

namespace wc {

bool ContextLoan::Lend(SDL_Window* window, void* context, std::function<void()> job) {
  Reclaim();
#ifdef __EMSCRIPTEN__
  (void)window;
  (void)context;
  (void)job;
  return false;
#else
  // A run without worker threads keeps every GL call on its main thread.
  if (WorkQueue::DefaultMode() != WorkMode::Threaded || SDL_GL_MakeCurrent(window, nullptr) != 0) return false;
  try {
    worker_ = std::thread([window, context, job = std::move(job)] {
      if (SDL_GL_MakeCurrent(window, context) == 0) {
        job();
        SDL_GL_MakeCurrent(window, nullptr);
      }
      // SDL keeps per-thread error text that only its own threads free when they end.
      SDL_TLSCleanup();
    });
  } catch (const std::system_error&) {
    SDL_GL_MakeCurrent(window, context);
    return false;
  }
  window_ = window;
  context_ = context;
  return true;
#endif
}

void ContextLoan::Reclaim() {
  if (!worker_.joinable()) return;
  worker_.join();
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  window_ = nullptr;
  context_ = nullptr;
}

}  // namespace wc
