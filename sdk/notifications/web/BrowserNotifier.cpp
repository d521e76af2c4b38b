/*
 * Shows notifications as the browser's own Notification objects, which the page keeps under the
 * game's ids. Show and Close call into the page through the EM_JS functions. A click or a close
 * comes back through the exported wc_browser_notice, which passes it to the notifier gNotifier
 * points at, and Notice then calls the matching handler given to SetEvents. Events that arrive
 * while no notifier exists are dropped.
 */
#include "sdk/notifications/web/BrowserNotifier.h"

#include <emscripten/emscripten.h>

#include <map>
#include <utility>

namespace wc::notifications {
namespace {

// The page keeps the shown notifications by id; clicks and closes come back through wc_browser_notice.
EM_JS(int, wc_notification_show, (int id, const char* title, const char* body, const char* icon), {
  if (typeof Notification === 'undefined') return -1;
  if (Notification.permission !== 'granted') return -2;
  var shown = Module['wcNotifications'] || (Module['wcNotifications'] = {});
  var options = {body : UTF8ToString(body), tag : 'wendlecove-' + id};
  var iconPath = UTF8ToString(icon);
  if (iconPath) {
    // The icon is optional: if its file cannot be read, options.icon stays unset and the
    // notification is still shown.
    try {
      options.icon = URL.createObjectURL(new Blob([FS.readFile(iconPath)], {type : 'image/png'}));
    } catch (e) {
    }
  }
  try {
    var n = new Notification(UTF8ToString(title), options);
    n.onclick = function() {
      window.focus();
      Module['_wc_browser_notice'](id, 1);
    };
    n.onclose = function() { Module['_wc_browser_notice'](id, 0); };
    shown[id] = n;
    return 0;
  } catch (e) {
    return -3;
  }
});

EM_JS(void, wc_notification_close, (int id), {
  var shown = Module['wcNotifications'];
  if (shown && shown[id]) {
    // The handler goes first, so that a close made by the game is not reported back as a dismissal
    // by the player.
    shown[id].onclose = null;
    shown[id].close();
    delete shown[id];
  }
});

class BrowserNotifier;
BrowserNotifier* gNotifier = nullptr;

class BrowserNotifier final : public DesktopNotifier {
 public:
  BrowserNotifier() { gNotifier = this; }
  ~BrowserNotifier() override {
    // A newer notifier may already have taken the pointer; clearing it then would cut that one off
    // from its events.
    if (gNotifier == this) gNotifier = nullptr;
  }

  void SetEvents(Events events) override { events_ = std::move(events); }

  ShowResult Show(int id, const DesktopContent& content) override {
    switch (wc_notification_show(id, content.title.c_str(), content.body.c_str(), content.iconPath.c_str())) {
      // The game's id doubles as the desktop id, which is why Close can ignore its second
      // argument.
      case 0: return static_cast<std::uint32_t>(id);
      case -1: return std::string("this browser has no Notifications API");
      case -2: return std::string("the player has not allowed this page to show notifications");
      default: return std::string("the browser refused the notification");
    }
  }

  void Close(int id, std::optional<std::uint32_t>) override { wc_notification_close(id); }
  // The browser reports clicks and closes as they happen.
  bool WantsPump() const override { return false; }
  void Pump() override {}

  void Notice(int id, bool opened) {
    if (opened && events_.opened) events_.opened(id);
    if (!opened && events_.dismissed) events_.dismissed(id);
  }

 private:
  Events events_;
};

}  // namespace

std::unique_ptr<DesktopNotifier> CreateBrowserNotifier() { return std::make_unique<BrowserNotifier>(); }

}  // namespace wc::notifications

extern "C" EMSCRIPTEN_KEEPALIVE void wc_browser_notice(int id, int opened) {
  if (wc::notifications::gNotifier) wc::notifications::gNotifier->Notice(id, opened != 0);
}
