#pragma once
// The browser drives the frame: every animation frame calls `frame` until it returns false. Leaving the page
// (visibilitychange to hidden) and coming back are the application's pause and resume: `visibility(true)`
// runs at once, while the page may still run code (a hidden page gets no more animation frames, and may be
// frozen or closed without further notice), `visibility(false)` when it is shown again.
#include <functional>

namespace wc::web {

struct MainLoop {
  std::function<bool()> frame;                  // one frame; false ends the loop
  std::function<void(bool hidden)> visibility;  // may be empty
};

// Returns at once; the browser calls back from its event loop from then on. What the frames use must outlive
// the callers (main returns: its locals are gone).
void RunMainLoop(MainLoop loop);

}  // namespace wc::web
