// The page's run: the browser's animation frames drive the session, and the page's visibility is the app's
// pause and resume. The session lives as long as the page: a page is closed, never ended.
#include <emscripten.h>

#include "app/GameRun.h"
#include "app/GameSession.h"
#include "engine/platform/web/MainLoop.h"
#include "engine/prefs/web/SaveFlush.h"

namespace wc::app {
namespace {

// The first frame reads only the first asset package; the rest is fetched once it is drawn (app/web/pre.js).
bool RestOfAssetsArrived() {
  return EM_ASM_INT({ return !Module['wcAssets'] || Module['wcAssets']['arrived'] ? 1 : 0; }) != 0;
}

}  // namespace

int RunGame(const RunOptions& options) {
  auto* session = new GameSession(options);
  if (!session->Start()) {
    int code = session->Finish();
    delete session;
    return code;
  }
  // The page's event loop calls back from here on; the session stays for as long as the page.
  // The frames after the first wait for the rest of the assets; the loading picture stays on the screen.
  web::RunMainLoop({[session, drawn = false]() mutable {
                      if (drawn && !RestOfAssetsArrived()) return true;
                      drawn = true;
                      return session->Frame();
                    },
                    [session](bool hidden) {
                      session->NotifyPause(hidden);
                      // A hidden page may be frozen or closed without further notice.
                      if (hidden) web::RequestSaveFlush();
                    }});
  return 0;
}

}  // namespace wc::app
