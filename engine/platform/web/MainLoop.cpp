#include "engine/platform/web/MainLoop.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <utility>

namespace wc::web {
namespace {

MainLoop* gLoop = nullptr;

void Tick() {
  if (!gLoop || !gLoop->frame()) {
    emscripten_cancel_main_loop();
    gLoop = nullptr;
  }
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (gLoop && gLoop->visibility) gLoop->visibility(event->hidden != 0);
  return EM_FALSE;
}

}  // namespace

void RunMainLoop(MainLoop loop) {
  // Lives as long as the page: the loop may outlast any caller that could own it.
  gLoop = new MainLoop(std::move(loop));
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
  // 0: at the browser's animation frame rate. false: returns, and main returns as any function does; leaving
  // by a thrown unwind instead would run the callers' destructors on the way out (C++ exceptions are the
  // browser's own, which run them for any exception).
  emscripten_set_main_loop(Tick, 0, false);
}

}  // namespace wc::web
