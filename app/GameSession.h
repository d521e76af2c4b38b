#pragma once
// One run of the game as an object the platform drives: Start() brings it up (save store, services, display,
// engine, first scene), each Frame() is one frame of the game, Finish() ends it (the bot's summary, leaving as
// a pause) and gives the process's exit code. A run with a picture draws its first scene's first frame before
// the save store and the services are in: Start() leaves them to the second Frame(), which takes them in
// (made on a worker meanwhile where threads exist) before the frame runs. The desktop and headless loops, the tests and a browser's
// animation callback all drive the run through Frame(), which never waits.
#include <memory>

#include "app/RunOptions.h"

namespace wc::app {

class GameSession {
 public:
  explicit GameSession(RunOptions options);
  // Finishes the run if Finish was not called.
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // False when the run cannot go on to its frames (Finish still ends it and gives the exit code).
  bool Start();
  // One frame; false once the run should end: quit asked, the frame limit reached, the bot done. While a
  // headless run's clock is held for an answer from outside (ClockHold), a call runs queued work instead of
  // a frame and does not count as one.
  bool Frame();
  // Between frames: a window's run waits for its next frame (the display's rate, when the swap does not wait
  // for it) or, while the window is minimised or in the background, for the next event, a few times a second
  // at most; while a headless run's clock is held, waits a few milliseconds for the answer rather than spin.
  // Returns at once otherwise. A browser's animation frames pace its run and never call this.
  void Idle();
  // The platform's notice that the app leaves the foreground (true) or comes back (false), as a page's
  // visibilitychange is. Leaving runs one frame at once, which is not counted as one of the run's frames.
  void NotifyPause(bool paused);
  // The player (or the system, by SIGTERM or SIGINT) asks the game to close: the run ends after this frame
  // and leaves as closing the window does, the bot's run included. Safe before Start has finished.
  void RequestLeave();
  // Ends the run (once); returns the process exit code.
  int Finish();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace wc::app
