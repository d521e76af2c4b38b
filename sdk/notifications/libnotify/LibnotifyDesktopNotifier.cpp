// The desktop notification service through libnotify, built as the wc_notify_libnotify module. Failures come
// back as the reasons Show returns; nothing here may use the game's own globals (logging, settings), which
// live outside the module.
#include <libnotify/notify.h>

#include <map>
#include <type_traits>
#include <vector>

#include "sdk/notifications/LibnotifyModule.h"

namespace wc::notifications {
namespace {

class LibnotifyNotifier final : public DesktopNotifier {
 public:
  explicit LibnotifyNotifier(const std::string& appName) : context_(g_main_context_new()) {
    // The D-Bus proxy libnotify makes delivers its signals to the context that is the thread's default when
    // it is made, so this thread's context must be in place before the first call.
    g_main_context_push_thread_default(context_);
    initialised_ = notify_init(appName.c_str());
  }

  ~LibnotifyNotifier() override {
    for (auto& [id, n] : live_) g_object_unref(n);
    live_.clear();
    Pump();
    if (initialised_) notify_uninit();
    if (bus_) g_object_unref(bus_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  void SetEvents(Events events) override { events_ = std::move(events); }

  ShowResult Show(int id, const DesktopContent& content) override {
    if (!initialised_) return std::string("libnotify could not be initialised");
    KeepTheGameWhenTheBusCloses();
    NotifyNotification* n = notify_notification_new(content.title.c_str(), content.body.c_str(),
                                                     content.iconPath.empty() ? nullptr : content.iconPath.c_str());
    if (!content.imagePath.empty())
      notify_notification_set_hint(n, "image-path", g_variant_new_string(content.imagePath.c_str()));
    notify_notification_set_urgency(n, content.urgency == Urgency::Low        ? NOTIFY_URGENCY_LOW
                                        : content.urgency == Urgency::Critical ? NOTIFY_URGENCY_CRITICAL
                                                                               : NOTIFY_URGENCY_NORMAL);
    // "default" is a click on the notification itself; "open" is the button.
    notify_notification_add_action(n, "default", "Open", &LibnotifyNotifier::OnAction, NewTag(id), &FreeTag);
    notify_notification_add_action(n, "open", "Open", &LibnotifyNotifier::OnAction, NewTag(id), &FreeTag);
    g_signal_connect_data(n, "closed", G_CALLBACK(&LibnotifyNotifier::OnClosed), NewTag(id),
                          [](gpointer data, GClosure*) { FreeTag(data); }, GConnectFlags{});

    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
      std::string reason = error && error->message ? error->message : "the notification service refused it";
      if (error) g_error_free(error);
      g_object_unref(n);
      return reason;
    }
    gint desktopId = 0;
    g_object_get(n, "id", &desktopId, nullptr);
    if (auto it = live_.find(id); it != live_.end()) g_object_unref(it->second);
    live_[id] = n;
    return static_cast<std::uint32_t>(desktopId);
  }

  void Close(int id, std::optional<std::uint32_t> desktopId) override {
    NotifyNotification* n = nullptr;
    if (auto it = live_.find(id); it != live_.end()) {
      n = it->second;
      live_.erase(it);
    } else if (desktopId && initialised_) {
      // Shown by an earlier run: a fresh object carrying its identifier closes it.
      n = notify_notification_new("", nullptr, nullptr);
      g_object_set(n, "id", static_cast<gint>(*desktopId), nullptr);
    }
    if (!n) return;
    GError* error = nullptr;
    if (!notify_notification_close(n, &error) && error) g_error_free(error);
    g_object_unref(n);
  }

  // GLib's shared session connection raises SIGTERM in the whole process when the bus goes away (a desktop
  // session restarting its bus, say). Losing notifications must not end the game. The reference is held so
  // libnotify gets this same connection rather than a fresh one with the default.
  void KeepTheGameWhenTheBusCloses() {
    if (bus_ && !g_dbus_connection_is_closed(bus_)) return;
    if (bus_) g_object_unref(bus_);
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error) g_error_free(error);
    if (bus_) g_dbus_connection_set_exit_on_close(bus_, FALSE);
  }

  bool WantsPump() const override { return !live_.empty(); }

  void Pump() override {
    while (g_main_context_pending(context_)) g_main_context_iteration(context_, FALSE);
    for (int id : closedByPlayer_) {
      if (auto it = live_.find(id); it != live_.end()) {
        g_object_unref(it->second);
        live_.erase(it);
      }
    }
    closedByPlayer_.clear();
  }

 private:
  struct Tag {
    LibnotifyNotifier* self;
    int id;
  };
  gpointer NewTag(int id) { return new Tag{this, id}; }
  static void FreeTag(gpointer data) { delete static_cast<Tag*>(data); }

  static void OnAction(NotifyNotification*, char*, gpointer data) {
    auto* tag = static_cast<Tag*>(data);
    if (tag->self->events_.opened) tag->self->events_.opened(tag->id);
  }

  static void OnClosed(NotifyNotification* n, gpointer data) {
    auto* tag = static_cast<Tag*>(data);
    // An expired notification may still sit in the desktop's list, where a later cancel should reach it.
    // Closing it ourselves needs no report either.
    int reason = notify_notification_get_closed_reason(n);
    if (reason == NOTIFY_CLOSED_REASON_EXPIRED || reason == NOTIFY_CLOSED_REASON_API_REQUEST) return;
    tag->self->closedByPlayer_.push_back(tag->id);
    if (tag->self->events_.dismissed) tag->self->events_.dismissed(tag->id);
  }

  GMainContext* context_;
  GDBusConnection* bus_ = nullptr;
  bool initialised_ = false;
  Events events_;
  std::map<int, NotifyNotification*> live_;
  std::vector<int> closedByPlayer_;
};

}  // namespace
}  // namespace wc::notifications

extern "C" __attribute__((visibility("default"))) wc::notifications::DesktopNotifier* wc_create_libnotify_notifier(
    const char* appName) {
  return new wc::notifications::LibnotifyNotifier(appName);
}
static_assert(std::is_same_v<decltype(&wc_create_libnotify_notifier), wc::notifications::CreateLibnotifyNotifierFn>);
