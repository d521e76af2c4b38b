#pragma once
#include "app/RunOptions.h"

namespace wc::app {

// Starts the engine on the save store and scene files and runs frames until quit or the frame limit.
// Returns the process exit code.
int RunGame(const RunOptions& options);

}  // namespace wc::app
