#include "engine/platform/web/MainLoop.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/stack.h>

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
  // Leaving for the browser unwinds through the callers' exception wrappers, which hand their stack back;
  // the page's start-up (app/web/pre.js) keeps everything above this point reserved once main has
  // unwound, so the callers' locals stay intact for the frames to use.
  EM_ASM({ Module['wcKeptStack'] = $0; }, emscripten_stack_get_current());
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
  // 0: at the browser's animation frame rate; true: unwinds to the browser here, keeping the stack.
  emscripten_set_main_loop(Tick, 0, true);
}

}  // namespace wc::web
