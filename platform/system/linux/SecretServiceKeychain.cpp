/*
 * Reads, looks up, saves and deletes secrets in the desktop's keyring through libsecret, each
 * addressed by a service and an account. Every public keychain operation copies the two names into
 * an Address and blocks while the keyring thread runs the matching helper. The helpers share one
 * order: refuse names that are not UTF-8, connect, then search the items or open the default
 * collection. Locked items are not unlocked; where they prevent an operation, it fails. Failures
 * carry a numeric code and a German sentence for the user.
 */
#include "platform/system/linux/SecretServiceKeychain.h"

#include <QtGlobal>
#include <memory>
#include <optional>
#include <string>

#include <libsecret/secret.h>

#include "core/text/Unicode.h"
#include "platform/glib/GLibPtr.h"
#include "platform/system/linux/KeyringThread.h"

namespace textorra::platform {

namespace {

// Status code of failures that GLib reports without a code of its own (0 means success
// here).
constexpr std::int32_t kUnspecifiedFailure = -1;

// Built once, on first use, and kept for the life of the process, so its address can be handed to
// libsecret at any time.
const SecretSchema& itemSchema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "org.textorra.Textorra.Secret";
    // Items are addressed by service and account alone, whoever stored them.
    made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list.
    made.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return schema;
}

using SecretValueHandle = glib::Owned<SecretValue, secret_value_unref>;
using glib::HashTablePtr;
using glib::ObjectListPtr;

// Also serves as a marker: connect() compares against it to recognise an error that has no more
// telling sentence.
constexpr const char* kNotDone = "Der Schlüsselbund hat die Anfrage nicht ausgeführt.";
constexpr const char* kLocked = "Der Schlüsselbund ist gesperrt.";
constexpr const char* kUnreachable = "Kein Schlüsselbund-Dienst erreichbar.";

// What went wrong, in German for the user: GLib's and the service's own words are English
// and technical, so they go to the log only.
const char* reasonOf(const GError& error) {
  // Error codes have a meaning only within their domain; the same number stands for something else
  // in another. So the domain is settled before the code is looked at.
  if (error.domain == SECRET_ERROR) {
    switch (error.code) {
      case SECRET_ERROR_IS_LOCKED:
        return kLocked;
      case SECRET_ERROR_NO_SUCH_OBJECT:
        return "Den Eintrag gibt es im Schlüsselbund nicht.";
      case SECRET_ERROR_PROTOCOL:
        return "Der Schlüsselbund-Dienst hat unverständlich geantwortet.";
      default:
        return kNotDone;
    }
  }
  if (error.domain == G_DBUS_ERROR) {
    switch (error.code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        return kUnreachable;
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
        return "Der Schlüsselbund-Dienst hat nicht rechtzeitig geantwortet.";
      case G_DBUS_ERROR_ACCESS_DENIED:
      case G_DBUS_ERROR_AUTH_FAILED:
        return "Der Schlüsselbund-Dienst hat den Zugriff verweigert.";
      default:
        return kNotDone;
    }
  }
  // A time-out can also be reported by GIO instead of D-Bus; the user gets the same sentence for
  // both.
  if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    return "Der Schlüsselbund-Dienst hat nicht rechtzeitig geantwortet.";
  }
  if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return "Die Anfrage an den Schlüsselbund wurde abgebrochen.";
  }
  return kNotDone;
}

// Turns a GLib error into a status that can't be mistaken for success. GLib has real errors with
// code 0, such as G_IO_ERROR_FAILED, and those become -1, as does a failure that set no error at
// all. The code alone does not tell its domain; the message is chosen with the domain known.
KeychainStatus failure(const glib::ErrorOut& error) {
  if (!error) {
    return {kUnspecifiedFailure, kNotDone};
  }
  qWarning("Keyring: %s", error.get()->message != nullptr ? error.get()->message : "(no message)");
  return {error.get()->code != 0 ? error.get()->code : kUnspecifiedFailure, reasonOf(*error.get())};
}

KeychainStatus lockedFailure() {
  return {SECRET_ERROR_IS_LOCKED, kLocked};
}

// One item's address. The texts must stay valid while the attribute table is used.
class Address {
 public:
  Address(std::string_view service, std::string_view account)
      : service_(service), account_(account) {}

  // D-Bus strings must be valid UTF-8, so each helper tests this before it connects.
  bool isText() const { return text::isValidUtf8(service_) && text::isValidUtf8(account_); }
  std::string label() const { return service_ + "/" + account_; }

  HashTablePtr attributes() const {
    // Made without free functions: the keys are literals and the values belong to this Address, so
    // destroying the table frees neither.
    HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"),
                        const_cast<char*>(service_.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"),
                        const_cast<char*>(account_.c_str()));
    return table;
  }

 private:
  std::string service_;
  std::string account_;
};

KeychainStatus notText() {
  return {G_IO_ERROR_INVALID_ARGUMENT, "Dienst oder Konto ist kein gültiger UTF-8-Text."};
}

struct Connection {
  glib::ObjectPtr<SecretService> service;
  KeychainStatus status;  // why there is no service
};

// Gets libsecret's shared service object and asks for the session that secrets are transferred
// through, so a failure to open it shows here and not in a later step. Either `service` is set, or
// `status` says why not.
Connection connect() {
  glib::ErrorOut error;
  glib::ObjectPtr<SecretService> service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
  if (service == nullptr) {
    KeychainStatus status = failure(error);
    // Whatever kept the service away (no session bus, nobody owning the name), to the
    // user it is not there.
    if (status.message == kNotDone) {
      status.message = kUnreachable;
    }
    return {nullptr, std::move(status)};
  }
  return {std::move(service), {}};
}

// Every item at `address`, locked or not. Never unlocks anything, so never prompts.
std::optional<KeychainStatus> findItems(SecretService* service, const Address& address,
                                        bool loadSecrets, ObjectListPtr& items) {
  // SECRET_SEARCH_ALL is needed because the search otherwise stops at one match, while
  // removeItems() must see them all. Secrets are loaded only for reading; presence checks and
  // removal do without them.
  const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL |
                                                    (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
  glib::ErrorOut error;
  // The temporary attribute table lives until the end of this statement, which is long enough
  // because the call is synchronous.
  items.reset(secret_service_search_sync(service, &itemSchema(), address.attributes().get(), flags,
                                         nullptr, error.out()));
  // The error decides, not the list: an empty GList is a null pointer, so "no match" and "failed"
  // would look the same.
  if (error) {
    return failure(error);
  }
  return std::nullopt;
}

// The first readable match is the answer. With a locked item followed by an open one, the open
// one's value is returned; with only the locked one, the result is the locked failure; with no
// item at all, it is missing.
KeychainRead readItem(const Address& address) {
  if (!address.isText()) {
    return KeychainRead::failed(notText());
  }
  const Connection connection = connect();
  if (connection.service == nullptr) {
    return KeychainRead::failed(connection.status);
  }
  ObjectListPtr items;
  if (auto failed = findItems(connection.service.get(), address, true, items)) {
    return KeychainRead::failed(std::move(*failed));
  }
  bool unreadable = false;
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    SecretItem* item = SECRET_ITEM(node->data);
    // The getter hands over a reference, which the handle releases. It gives null when no secret
    // was loaded, and that is treated like a locked item.
    const SecretValueHandle secret(secret_item_get_locked(item) ? nullptr
                                                                : secret_item_get_secret(item));
    if (secret == nullptr) {
      unreadable = true;
      continue;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret.get(), &length);
    // Built from the length, so a zero byte inside the secret does not cut it short.
    std::string value(bytes, length);
    // Ends the search: a readable item that is not text is reported as a failure, and later
    // matches are not tried.
    if (!text::isValidUtf8(value)) {
      return KeychainRead::failed(
          {G_IO_ERROR_INVALID_DATA, "Der Eintrag im Schlüsselbund ist kein gültiger UTF-8-Text."});
    }
    return KeychainRead::found(std::move(value));
  }
  // An item that is there but cannot be read (locked) must not pass for a missing one.
  return unreadable ? KeychainRead::failed(lockedFailure()) : KeychainRead::missing();
}

// Tells only whether an item exists. A locked one counts as present, and the value in the result
// is left empty because no secret was loaded.
KeychainRead findItem(const Address& address) {
  if (!address.isText()) {
    return KeychainRead::failed(notText());
  }
  const Connection connection = connect();
  if (connection.service == nullptr) {
    return KeychainRead::failed(connection.status);
  }
  ObjectListPtr items;
  if (auto failed = findItems(connection.service.get(), address, false, items)) {
    return KeychainRead::failed(std::move(*failed));
  }
  return items != nullptr ? KeychainRead::found({}) : KeychainRead::missing();
}

// Writes into the default collection only. Every check comes before the one call that changes
// anything, so an early return leaves the keyring as it was.
KeychainStatus saveItem(const Address& address, std::string_view value) {
  if (!address.isText()) {
    return notText();
  }
  const Connection connection = connect();
  if (connection.service == nullptr) {
    return connection.status;
  }
  glib::ErrorOut error;
  const glib::ObjectPtr<SecretCollection> collection(
      secret_collection_for_alias_sync(connection.service.get(), SECRET_COLLECTION_DEFAULT,
                                       SECRET_COLLECTION_NONE, nullptr, error.out()));
  if (error) {
    return failure(error);
  }
  // Null without an error means that the lookup worked but no collection is set as the default.
  if (collection == nullptr) {
    return {SECRET_ERROR_NO_SUCH_OBJECT, "Es gibt keinen Standard-Schlüsselbund."};
  }
  if (secret_collection_get_locked(collection.get())) {
    return lockedFailure();
  }
  // An empty view may hold a null pointer, so "" stands in for it. The explicit size keeps zero
  // bytes within the value; a negative one would make libsecret measure the text itself.
  const SecretValueHandle secret(secret_value_new(value.empty() ? "" : value.data(),
                                                  static_cast<gssize>(value.size()), "text/plain"));
  // The service replaces an item with the same attributes in this one call, so a failed
  // save leaves the previous value in place.
  const glib::ObjectPtr<SecretItem> item(secret_item_create_sync(
      collection.get(), &itemSchema(), address.attributes().get(), address.label().c_str(),
      secret.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, error.out()));
  if (item == nullptr) {
    return failure(error);
  }
  return {};
}

// Deletes every match, and having none counts as success. One locked match refuses the whole
// removal. If a deletion fails midway, the earlier ones stand: when the second of three fails, the
// first is gone and the third untouched, and another call finds what is left.
KeychainStatus removeItems(const Address& address) {
  if (!address.isText()) {
    return notText();
  }
  const Connection connection = connect();
  if (connection.service == nullptr) {
    return connection.status;
  }
  ObjectListPtr items;
  if (auto failed = findItems(connection.service.get(), address, false, items)) {
    return std::move(*failed);
  }
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    if (secret_item_get_locked(SECRET_ITEM(node->data))) {
      return lockedFailure();  // before anything is deleted
    }
  }
  for (GList* node = items.get(); node != nullptr; node = node->next) {
    // Fresh for each item, since GLib expects an empty error at the start of a call.
    glib::ErrorOut error;
    if (!secret_item_delete_sync(SECRET_ITEM(node->data), nullptr, error.out())) {
      return failure(error);
    }
  }
  return {};
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain()
    // The shared service object libsecret keeps is tied to the thread's context: it goes
    // before the context does.
    : thread_(std::make_unique<KeyringThread>([] { secret_service_disconnect(); })) {}

SecretServiceKeychain::~SecretServiceKeychain() = default;

KeychainRead SecretServiceKeychain::read(std::string_view serviceName,
                                         std::string_view accountName) {
  const Address address(serviceName, accountName);
  // Capturing by reference works because call() returns only after the helper has finished on the
  // keyring thread.
  return thread_->call<KeychainRead>([&] { return readItem(address); });
}

KeychainRead SecretServiceKeychain::presence(std::string_view serviceName,
                                             std::string_view accountName) {
  const Address address(serviceName, accountName);
  return thread_->call<KeychainRead>([&] { return findItem(address); });
}

KeychainStatus SecretServiceKeychain::save(std::string_view serviceName,
                                           std::string_view accountName, std::string_view value) {
  const Address address(serviceName, accountName);
  // `value` is only a view of the caller's text; the caller is blocked until the save is done, so
  // the text outlives its use on the other thread.
  return thread_->call<KeychainStatus>([&] { return saveItem(address, value); });
}

KeychainStatus SecretServiceKeychain::remove(std::string_view serviceName,
                                             std::string_view accountName) {
  const Address address(serviceName, accountName);
  return thread_->call<KeychainStatus>([&] { return removeItems(address); });
}

}  // namespace textorra::platform
