#include "app/system_sleep.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace {

// logind holds an inhibitor lock for as long as its file descriptor is open.
int inhibitor = -1;

int TakeInhibitor() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return -1;
  }
  GUnixFDList* fds = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
      bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
      "Inhibit",
      g_variant_new("(ssss)", "sleep:idle", "Vantor Drovik OS Update",
                    "Installing a new operating system into the drum", "block"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &fds, nullptr, &error);
  int fd = -1;
  if (reply != nullptr) {
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    fd = g_unix_fd_list_get(fds, index, &error);
    g_variant_unref(reply);
  }
  if (fds != nullptr) g_object_unref(fds);
  g_clear_error(&error);
  g_object_unref(bus);
  return fd;
}

}  // namespace

void AllowSystemSleep(bool allow) {
  if (!allow && inhibitor < 0) {
    inhibitor = TakeInhibitor();
  } else if (allow && inhibitor >= 0) {
    close(inhibitor);
    inhibitor = -1;
  }
}
