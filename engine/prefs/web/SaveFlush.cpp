/*
 * Asks the page to flush its saves; without Module.wcSaves nothing happens.
 */
#include "engine/prefs/web/SaveFlush.h"

#include <emscripten/emscripten.h>

namespace wc::web {

void RequestSaveFlush() {
  EM_ASM({
    if (Module['wcSaves']) Module['wcSaves'].flush();
  });
}

}  // namespace wc::web
