/*
 * Calls the page's onFirstFrame hook on Module, or does nothing without one.
 */
#include "engine/platform/web/PageEvents.h"

#include <emscripten/emscripten.h>

namespace wc::web {

void NoteFirstFrameDrawn() {
  EM_ASM({
    if (typeof Module['onFirstFrame'] === 'function') Module['onFirstFrame']();
  });
}

}  // namespace wc::web
