/*
 * Asks the D-Bus daemon on the session bus which process owns the name org.freedesktop.secrets.
 */
#include "tests/e2e/support/SecretServiceProcess.h"

#include <gio/gio.h>

#include "platform/glib/GLibPtr.h"

namespace textorra::e2e {

pid_t secretServiceProcess() {
  const platform::glib::ObjectPtr<GDBusConnection> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (bus == nullptr) {
    return 0;
  }
  // Waits at most 5000 ms. Errors are not collected: a failed call, such as for a name without an
  // owner, gives a null reply and leaves pid at 0.
  const platform::glib::VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  guint32 pid = 0;
  if (reply != nullptr) {
    g_variant_get(reply.get(), "(u)", &pid);
  }
  return static_cast<pid_t>(pid);
}

}  // namespace textorra::e2e
