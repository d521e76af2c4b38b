// The page's run: the browser's animation frames drive the session, and the page's visibility is the app's
// pause and resume. The session lives as long as the page: a page is closed, never ended.
#include "app/GameRun.h"
#include "app/GameSession.h"
#include "engine/platform/web/MainLoop.h"
#include "engine/prefs/web/SaveFlush.h"

namespace wc::app {

int RunGame(const RunOptions& options) {
  auto* session = new GameSession(options);
  if (!session->Start()) {
    int code = session->Finish();
    delete session;
    return code;
  }
  // The page's event loop calls back from here on; the session stays for as long as the page.
  web::RunMainLoop({[session] { return session->Frame(); },
                    [session](bool hidden) {
                      session->NotifyPause(hidden);
                      // A hidden page may be frozen or closed without further notice.
                      if (hidden) web::RequestSaveFlush();
                    }});
  return 0;
}

}  // namespace wc::app
