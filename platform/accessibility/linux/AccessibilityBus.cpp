/*
 * Reads and switches the desktop session's accessibility status through blocking D-Bus calls to
 * the bus launcher. Each public call first obtains the cached session bus connection, opened on
 * first use and again once closed, and then makes one request. The mutex covers only obtaining the
 * connection, so requests from several threads can overlap.
 */
#include "platform/accessibility/linux/AccessibilityBus.h"

namespace textorra::platform::atspi {

namespace {

constexpr const char* kLauncher = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kStatusInterface = "org.a11y.Status";
constexpr gint kCallTimeoutMs = 1000;

}  // namespace

// Hands out a reference of its own, so a caller can go on using the connection after the lock is
// released, even if another thread replaces the member meanwhile.
glib::ObjectPtr<GDBusConnection> AccessibilityBus::connection() {
  std::lock_guard lock(mutex_);
  if (connection_ != nullptr && !g_dbus_connection_is_closed(connection_.get())) {
    return glib::ref(connection_.get());
  }
  connection_.reset();
  glib::ErrorOut error;
  glib::CharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (error || address == nullptr) {
    return nullptr;
  }
  glib::ErrorOut connectError;
  connection_.reset(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, connectError.out()));
  if (connectError || connection_ == nullptr) {
    connection_.reset();
    return nullptr;
  }
  g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
  return glib::ref(connection_.get());
}

bool AccessibilityBus::answers() {
  auto bus = connection();
  if (bus == nullptr) {
    return false;
  }
  glib::ErrorOut error;
  // Without auto-start, merely asking does not launch the service; an absent launcher counts as no
  // answer.
  glib::VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), kLauncher, kLauncherPath, kLauncher, "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, error.out()));
  if (error || reply == nullptr) {
    return false;
  }
  // The "&s" format lends a pointer into the reply, valid only while the reply lives.
  const gchar* address = nullptr;
  g_variant_get(reply.get(), "(&s)", &address);
  return address != nullptr && *address != '\0';
}

std::optional<bool> AccessibilityBus::isEnabled() {
  auto bus = connection();
  if (bus == nullptr) {
    return std::nullopt;
  }
  glib::ErrorOut error;
  glib::VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), kLauncher, kLauncherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kStatusInterface, "IsEnabled"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, error.out()));
  if (error || reply == nullptr) {
    return std::nullopt;
  }
  // Get wraps the property in a variant: a reply of (<true>,) unpacks to the boolean true, as a
  // new reference to release.
  GVariant* boxed = nullptr;
  g_variant_get(reply.get(), "(v)", &boxed);
  glib::VariantPtr value(boxed);
  if (value == nullptr || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) {
    return std::nullopt;
  }
  return g_variant_get_boolean(value.get()) != FALSE;
}

bool AccessibilityBus::setEnabled(bool enabled) {
  auto bus = connection();
  if (bus == nullptr) {
    return false;
  }
  glib::ErrorOut error;
  // Unlike the reads, this call may start the launcher. Success brings an empty tuple, not null.
  glib::VariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), kLauncher, kLauncherPath, "org.freedesktop.DBus.Properties", "Set",
      g_variant_new("(ssv)", kStatusInterface, "IsEnabled", g_variant_new_boolean(enabled)),
      nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, error.out()));
  return !error && reply != nullptr;
}

}  // namespace textorra::platform::atspi
