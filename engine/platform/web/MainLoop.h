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

// Does not return: the browser calls back from its event loop, and the callers' stack (with their locals) is
// kept as the page's state for as long as the page lives (the page's start-up reserves it: app/web/pre.js).
void RunMainLoop(MainLoop loop);

}  // namespace wc::web
