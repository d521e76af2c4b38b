#include "sdk/links/web/BrowserLinkOpener.h"

#include <emscripten/emscripten.h>

#include "engine/core/Log.h"

namespace wc::links {
namespace {

// With noopener, window.open returns null whether or not the tab opened; only a thrown error is a failure.
EM_JS(int, wc_open_in_new_tab, (const char* url), {
  try {
    window.open(UTF8ToString(url), '_blank', 'noopener');
    return 1;
  } catch (e) {
    return 0;
  }
});

}  // namespace

bool BrowserLinkOpener::OpenURL(const std::string& url) {
  if (!CheckOpenable(url)) return false;
  if (!wc_open_in_new_tab(url.c_str())) {
    Log::Warning("The browser refused to open " + url);
    return false;
  }
  return true;
}

}  // namespace wc::links
