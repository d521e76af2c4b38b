#pragma once
#include "app/RunOptions.h"

namespace wc::app {

// The desktop and headless loop: a GameSession's frames until quit or the frame limit. Returns the process
// exit code.
int RunGame(const RunOptions& options);

}  // namespace wc::app
