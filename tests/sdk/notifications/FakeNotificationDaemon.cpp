/*
 * Runs a private D-Bus session bus and answers on it as the desktop notification service, so
 * client code can be tested without a real desktop. The constructor starts the bus, then a thread
 * that connects, exports the object, claims the name and runs a GLib main loop. Incoming calls
 * reach OnMethod on that thread and are recorded under mutex_; the accessors hand copies to the
 * test. Built with answer false, it accepts Notify calls and leaves them without a reply.
 */
#include "tests/sdk/notifications/FakeNotificationDaemon.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <future>

namespace wc::notifications::testing {
namespace {

// GDBus checks incoming arguments against these signatures before it calls OnMethod, so the format
// strings used there must agree with them.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

}  // namespace

FakeNotificationDaemon::FakeNotificationDaemon(bool answer) : answer_(answer) {
  // The daemon prints its address on the first line and its process id on the second, which is the
  // order they are read in. With --fork the started process exits once the bus is up, so pclose
  // does not wait for the bus to end.
  FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
  if (!out) return;
  char line[512];
  if (fgets(line, sizeof line, out)) address_ = line;
  if (fgets(line, sizeof line, out)) busPid_ = std::atoi(line);
  pclose(out);
  while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  // Without a bus no loop or thread is created, so the destructor tests each member before using
  // it.
  if (address_.empty() || busPid_ <= 0) return;

  std::promise<bool> started;
  auto result = started.get_future();
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // started is a local of the constructor, captured by reference; the wait on result below keeps
  // it alive until the thread has set it.
  thread_ = std::thread([this, &started] {
    // Must come before the object is registered: GDBus delivers method calls to the context that
    // is the thread's default at that moment. This is what makes OnMethod run on this thread.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    bool ok = connection_ != nullptr;
    if (ok) {
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
      static const GDBusInterfaceVTable vtable = {&FakeNotificationDaemon::OnMethod, nullptr, nullptr, {}};
      g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", info->interfaces[0],
                                        &vtable, this, nullptr, nullptr);
      // The registration holds its own reference to the interface description, so the node can be
      // released here.
      g_dbus_node_info_unref(info);
      // The name is requested after the object is registered, so a client that finds the name also
      // finds an object that answers.
      GVariant* reply = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
          nullptr, nullptr);
      ok = reply != nullptr;
      if (reply) g_variant_unref(reply);
    }
    if (error) g_error_free(error);
    // Set on failure too, or the constructor would wait for ever. The loop then runs in either
    // case, so the destructor can stop it in the same way.
    started.set_value(ok);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
  ready_ = result.get();
}

FakeNotificationDaemon::~FakeNotificationDaemon() {
  if (loop_) {
    // The quit is queued to run inside the loop. Called directly, it could come before
    // g_main_loop_run has begun and be lost, and the join below would never return.
    g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, loop_);
  }
  if (thread_.joinable()) thread_.join();
  // The thread has ended, so the list is read without the lock.
  for (auto* invocation : unanswered_) g_object_unref(invocation);
  if (connection_) g_object_unref(connection_);
  if (loop_) g_main_loop_unref(loop_);
  if (context_) g_main_context_unref(context_);
  StopBus();
}

void FakeNotificationDaemon::StopBus() {
  if (busPid_ > 0) kill(busPid_, SIGTERM);
  // Cleared so that a second call, such as the one from the destructor after a test has stopped
  // the bus, sends no signal to a process id that may have been reused.
  busPid_ = 0;
}

void FakeNotificationDaemon::OnMethod(GDBusConnection* connection, const gchar*, const gchar*, const gchar*,
                                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                                      gpointer data) {
  auto* self = static_cast<FakeNotificationDaemon*>(data);
  std::string name = method;
  if (name == "GetCapabilities") {
    const gchar* caps[] = {"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "wc", "1", "1.2"));
  } else if (name == "Notify") {
    // Counted before the check on answer_, so calls left without a reply are included.
    ++self->notifyCalls_;
    if (!self->answer_) {
      std::lock_guard lock(self->mutex_);
      self->unanswered_.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
      return;
    }
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariantIter* actions;
    Seen seen;
    // The & forms borrow strings that belong to parameters, and they are copied into seen. The
    // array of actions comes as an iterator that has to be freed; the hints and the timeout are
    // skipped.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, nullptr,
                  nullptr);
    seen.summary = summary;
    seen.body = body;
    seen.icon = icon;
    const gchar* action;
    while (g_variant_iter_next(actions, "&s", &action)) seen.actions.push_back(action);
    g_variant_iter_free(actions);
    std::uint32_t id;
    {
      std::lock_guard lock(self->mutex_);
      self->notified_.push_back(std::move(seen));
      // A call that replaces a notification keeps its id: replaces 7 returns 7 and leaves nextId_
      // alone, while 0 takes the next number.
      id = replaces ? replaces : self->nextId_++;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else if (name == "CloseNotification") {
    guint32 id;
    g_variant_get(parameters, "(u)", &id);
    {
      std::lock_guard lock(self->mutex_);
      self->closed_.push_back(id);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The caller gets its reply first and then the signal with the same id, so a client has to
    // cope with hearing of a close that it asked for itself.
    g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "NotificationClosed",
                                  g_variant_new("(uu)", id, 3u), nullptr);
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

// Needs the connection made by the constructor. The flush sends the signal out before returning,
// but the client may still handle it later.
void FakeNotificationDaemon::Click(std::uint32_t desktopId, const std::string& action) {
  g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", "ActionInvoked",
                                g_variant_new("(us)", desktopId, action.c_str()), nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

std::vector<FakeNotificationDaemon::Seen> FakeNotificationDaemon::notified() const {
  std::lock_guard lock(mutex_);
  return notified_;
}

std::vector<std::uint32_t> FakeNotificationDaemon::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace wc::notifications::testing
