#include "app/GameRun.h"

#include <csignal>

#include "app/GameSession.h"

namespace wc::app {
namespace {

volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int signal) { gStopSignal = signal; }

// Ctrl-C and SIGTERM end the run as closing the window does (the behaviours hear the pause and save what they
// owe); a second one, with the default action back in place, ends the process at once. Installed before the
// display opens, so SDL leaves them to us.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int RunGame(const RunOptions& options) {
  CatchStopSignals();
  GameSession session(options);
  if (session.Start()) {
    bool quitAsked = false;
    while (session.Frame()) {
      if (gStopSignal && !quitAsked) {
        quitAsked = true;
        session.RequestQuit();
      }
      session.Idle();
    }
  }
  return session.Finish();
}

}  // namespace wc::app
