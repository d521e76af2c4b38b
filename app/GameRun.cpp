#include "app/GameRun.h"

#include <csignal>

#include "app/GameSession.h"

namespace wc::app {
namespace {

volatile std::sig_atomic_t leaveSignal = 0;

extern "C" void OnLeaveSignal(int signal) { leaveSignal = signal; }

// SIGTERM (the system shutting down, a service manager) and SIGINT (Ctrl-C) close the game the way closing
// its window does, so the leaving step runs (notifications are scheduled). With SA_RESETHAND a second signal
// ends the process at once, should the leaving itself hang. Installed before SDL starts, which then leaves
// these signals to us and the windowed game behaves the same.
void CatchLeaveSignals() {
  struct sigaction action {};
  action.sa_handler = OnLeaveSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int RunGame(const RunOptions& options) {
  CatchLeaveSignals();
  GameSession session(options);
  auto leaveIfSignalled = [&session] {
    if (leaveSignal != 0) session.RequestLeave();
  };
  if (session.Start()) {
    leaveIfSignalled();
    while (session.Frame()) {
      session.Idle();
      leaveIfSignalled();
    }
  }
  return session.Finish();
}

}  // namespace wc::app
