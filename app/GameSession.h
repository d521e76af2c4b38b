#pragma once
// One run of the game as an object the platform drives: Start() brings it up (save store, services, display,
// engine, first scene), each Frame() is one frame of the game, Finish() ends it (the bot's summary, leaving as
// a pause) and gives the process's exit code. The desktop and headless loops, the tests and a browser's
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
  // Between frames: while a headless run's clock is held, waits a few milliseconds for the answer rather than
  // spin. Returns at once otherwise.
  void Idle();
  // The platform's notice that the app leaves the foreground (true) or comes back (false), as a page's
  // visibilitychange is. Leaving runs one frame at once, which is not counted as one of the run's frames.
  void NotifyPause(bool paused);
  // Asks the run to end as closing the window does (the behaviours hear the pause); the next Frame() is false.
  void RequestQuit();
  // Ends the run (once); returns the process exit code.
  int Finish();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace wc::app
