/*
 * Drives gnome-keyring over the session bus with synchronous calls to give a test a collection of
 * its own. The constructor opens a Secret Service session and then creates the collection with a
 * known password; `session_` goes into each password sent later, and `path_` stays empty unless
 * all of this worked. Tests therefore check path() before they lock, unlock or make the collection
 * the default. The destructor undoes it in a fixed order: default alias, unlock, delete, bus
 * reference.
 */
#include "tests/platform/system/LockedKeyring.h"

#include <string_view>

#include "platform/glib/GLibPtr.h"

namespace textorra::testing {

namespace {

constexpr const char* kService = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";
constexpr const char* kSecretService = "org.freedesktop.Secret.Service";
constexpr const char* kKeyringService = "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";
// Known in advance, which is what lets unlocking go without a prompt.
constexpr std::string_view kPassword = "only-for-this-test";
constexpr int kTimeoutMs = 10000;

// Returns a reply the caller must unref, or nullptr on any failure, including a reply whose type
// is not `replyType`. The error's details are not passed on. Floating `arguments` are consumed by
// the call, so callers do not free them. Blocks for up to 10000 ms, that is 10 seconds.
GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* arguments, const char* replyType) {
  platform::glib::ErrorOut error;
  return g_dbus_connection_call_sync(bus, kService, path, interface, method, arguments,
                                     G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs,
                                     nullptr, error.out());
}

// Copies the data into a byte array with elements of size 1. The result is floating and is taken
// over by the tuple it is put into.
GVariant* bytes(std::string_view data) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data.data(), data.size(), 1);
}

}  // namespace

LockedKeyring::LockedKeyring() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
  if (bus_ == nullptr) {
    return;
  }
  // "plain" means secrets cross the bus unencrypted, so master() can send the password as it is.
  GVariant* opened = call(bus_, kServicePath, kSecretService, "OpenSession",
                          g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
  if (opened == nullptr) {
    return;
  }
  const gchar* session = nullptr;
  // `&o` lends a pointer into the reply, so the text must be copied before the unref. The same
  // holds for the path further down.
  g_variant_get(opened, "(v&o)", nullptr, &session);
  session_ = session;
  g_variant_unref(opened);

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                        g_variant_new_string("Textorra test"));
  // g_variant_new consumes the builder, so it needs no clearing. master() relies on the session
  // opened above.
  GVariant* created = call(bus_, kServicePath, kKeyringService, "CreateWithMasterPassword",
                           g_variant_new("(a{sv}@(oayays))", &properties, master()), "(o)");
  if (created == nullptr) {
    return;
  }
  const gchar* path = nullptr;
  g_variant_get(created, "(&o)", &path);
  // Set last, as the sign of success: the destructor deletes a collection only if this is not
  // empty.
  path_ = path;
  g_variant_unref(created);
}

LockedKeyring::~LockedKeyring() {
  // New items go where they went before; an alias left on the deleted collection would
  // make every later save of the session fail.
  if (!previousDefault_.empty()) {
    setDefault(previousDefault_);
  }
  if (!path_.empty()) {
    // The test may have left the collection locked; unlocked, it can be deleted without a prompt.
    // A failure is ignored, as a destructor has nobody to report it to.
    if (GVariant* unlocked = call(bus_, kServicePath, kKeyringService, "UnlockWithMasterPassword",
                                  g_variant_new("(o@(oayays))", path_.c_str(), master()), "()")) {
      g_variant_unref(unlocked);
    }
    if (GVariant* deleted = call(bus_, path_.c_str(), "org.freedesktop.Secret.Collection", "Delete",
                                 nullptr, "(o)")) {
      g_variant_unref(deleted);
    }
  }
  if (bus_ != nullptr) {
    // The session bus connection is shared within the process, so only this reference is dropped
    // and the connection is not closed.
    g_object_unref(bus_);
  }
}

// Needs a collection, so path() must not be empty. True means that the service answered the call.
bool LockedKeyring::lock() {
  const gchar* paths[] = {path_.c_str()};
  GVariant* locked = call(bus_, kServicePath, kSecretService, "Lock",
                          g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), "(aoo)");
  if (locked == nullptr) {
    return false;
  }
  g_variant_unref(locked);
  return true;
}

bool LockedKeyring::unlock() {
  GVariant* unlocked = call(bus_, kServicePath, kKeyringService, "UnlockWithMasterPassword",
                            g_variant_new("(o@(oayays))", path_.c_str(), master()), "()");
  if (unlocked == nullptr) {
    return false;
  }
  g_variant_unref(unlocked);
  return true;
}

// Reads the old alias before replacing it and remembers it only once the replacement worked, so
// the destructor restores nothing that was not changed. Where no default exists, ReadAlias answers
// "/", and SetAlias with "/" clears the alias again.
bool LockedKeyring::makeDefault() {
  GVariant* current =
      call(bus_, kServicePath, kSecretService, "ReadAlias", g_variant_new("(s)", "default"), "(o)");
  if (current == nullptr) {
    return false;
  }
  const gchar* path = nullptr;
  g_variant_get(current, "(&o)", &path);
  const std::string previous = path;
  g_variant_unref(current);
  if (!setDefault(path_)) {
    return false;
  }
  previousDefault_ = previous;
  return true;
}

bool LockedKeyring::setDefault(const std::string& path) {
  GVariant* set = call(bus_, kServicePath, kSecretService, "SetAlias",
                       g_variant_new("(so)", "default", path.c_str()), "()");
  if (set == nullptr) {
    return false;
  }
  g_variant_unref(set);
  return true;
}

// Builds the Secret Service's secret structure: session, parameters, value, content type. Each
// call makes a new floating value because the g_variant_new it is passed to takes it over.
GVariant* LockedKeyring::master() const {
  return g_variant_new("(o@ay@ays)", session_.c_str(), bytes(""), bytes(kPassword), "text/plain");
}

}  // namespace textorra::testing
