#include "app/system_sleep.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <memory>
#include <string>

#include "app/sleep_inhibitor.h"
#include "midi/product_names.h"

namespace {

using Outcome = CSleepInhibitor::Outcome;

// One request on its way: first the system bus, then logind's answer. GLib
// calls both steps back on the thread that asked, which is the UI thread.
struct CPendingRequest {
  std::string what;
  CSleepInhibitor::Reply reply;
};

// An error from the far end of the bus (a policy's no, a kind of lock logind
// does not know) rather than no bus at all. A bus without logind answers so
// too, and then the smaller lock is asked for in vain, once.
bool IsRefusal(const GError* error) {
  return error != nullptr && g_dbus_error_is_remote_error(error);
}

void OnInhibit(GObject* bus, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<CPendingRequest> pending(static_cast<CPendingRequest*>(data));
  GError* error = nullptr;
  GUnixFDList* fds = nullptr;
  GVariant* answer =
      g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(bus), &fds, result, &error);
  int fd = -1;
  if (answer != nullptr) {
    gint32 index = -1;
    g_variant_get(answer, "(h)", &index);
    if (fds != nullptr) fd = g_unix_fd_list_get(fds, index, nullptr);
    g_variant_unref(answer);
  }
  const Outcome outcome = fd >= 0            ? Outcome::kGranted
                          : IsRefusal(error) ? Outcome::kRefused
                                             : Outcome::kUnavailable;
  if (fds != nullptr) g_object_unref(fds);
  g_clear_error(&error);
  pending->reply(outcome, fd);
}

// The call keeps the connection alive until it has answered.
void OnBus(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (bus == nullptr) {
    const std::unique_ptr<CPendingRequest> pending(static_cast<CPendingRequest*>(data));
    pending->reply(Outcome::kUnavailable, -1);
    return;
  }
  const auto* pending = static_cast<const CPendingRequest*>(data);
  g_dbus_connection_call_with_unix_fd_list(
      bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
      "Inhibit",
      g_variant_new("(ssss)", pending->what.c_str(), Drovik::kProgramName,
                    "Installing a new operating system into the drum", "block"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, &OnInhibit, data);
  g_object_unref(bus);
}

void RequestLock(const char* what, CSleepInhibitor::Reply reply) {
  g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, &OnBus, new CPendingRequest{what, std::move(reply)});
}

CSleepInhibitor& Inhibitor() {
  static CSleepInhibitor inhibitor(&RequestLock);
  return inhibitor;
}

}  // namespace

bool SystemSleepAllowed() {
  return !Inhibitor().Wanted();
}

void AllowSystemSleep(bool allow) {
  if (allow) {
    Inhibitor().Release();
  } else {
    Inhibitor().Take();
  }
}
