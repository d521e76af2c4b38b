#include "app/GameRun.h"

#include "app/GameSession.h"

namespace wc::app {

int RunGame(const RunOptions& options) {
  GameSession session(options);
  if (session.Start()) {
    while (session.Frame()) session.Idle();
  }
  return session.Finish();
}

}  // namespace wc::app
