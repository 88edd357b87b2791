#include "platform/system/linux/SecretServiceKeychain.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <libsecret/secret.h>

#include "core/text/Unicode.h"
#include "platform/system/linux/GLibHandles.h"

namespace textorra::platform {

namespace {

// Status codes of failures that GLib reports without a code of its own.
constexpr std::int32_t kUnspecifiedFailure = -1;

const SecretSchema& itemSchema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "org.textorra.Textorra.Secret";
    // Items are addressed by service and account alone, whoever stored them.
    made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    made.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return schema;
}

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValueHandle = std::unique_ptr<SecretValue, SecretValueUnref>;

struct ObjectListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ObjectList = std::unique_ptr<GList, ObjectListFree>;

// Cancels the libsecret call it accompanies once `limit` has passed, so an unlock prompt
// that nobody answers, or a service that hangs, cannot hold the main thread for ever.
class CallDeadline {
 public:
  explicit CallDeadline(std::chrono::milliseconds limit)
      : cancellable_(g_cancellable_new()), watchdog_([this, limit] { watch(limit); }) {}
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;
  ~CallDeadline() {
    {
      std::lock_guard lock(mutex_);
      callEnded_ = true;
    }
    ended_.notify_one();
    watchdog_.join();
  }

  GCancellable* cancellable() const { return cancellable_.get(); }
  bool expired() const { return expired_.load(); }

 private:
  void watch(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!ended_.wait_for(lock, limit, [this] { return callEnded_; })) {
      expired_.store(true);
      g_cancellable_cancel(cancellable_.get());
    }
  }

  glib::Object<GCancellable> cancellable_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool callEnded_ = false;
  std::atomic<bool> expired_ = false;
  std::thread watchdog_;  // last: it uses the members above
};

KeychainStatus failure(const glib::ErrorSlot& error, const CallDeadline& deadline,
                       std::chrono::milliseconds limit) {
  if (deadline.expired()) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return {G_IO_ERROR_TIMED_OUT, "Der Schlüsselbund hat nicht innerhalb von " +
                                      std::to_string(seconds) + " Sekunden geantwortet."};
  }
  if (!error) {
    return {kUnspecifiedFailure, "Der Schlüsselbund hat die Anfrage nicht ausgeführt."};
  }
  return {error.get()->code != 0 ? error.get()->code : kUnspecifiedFailure,
          error.get()->message != nullptr ? error.get()->message : ""};
}

KeychainStatus lockedFailure() {
  return {SECRET_ERROR_IS_LOCKED, "Der Schlüsselbund ist gesperrt."};
}

std::optional<KeychainStatus> invalidAddress(const std::string& service,
                                             const std::string& account) {
  if (text::isValidUtf8(service) && text::isValidUtf8(account)) {
    return std::nullopt;
  }
  return KeychainStatus{G_IO_ERROR_INVALID_ARGUMENT,
                        "Dienst oder Konto ist kein gültiger UTF-8-Text."};
}

// Whether an item of `service` and `account` exists, unlocked or not. Asked when a read
// or a removal found nothing unlocked: an item that stays locked because its unlock prompt
// was refused must not pass for a missing one.
std::optional<KeychainStatus> anyItemRemains(const std::string& service, const std::string& account,
                                             std::chrono::milliseconds limit) {
  CallDeadline deadline(limit);
  glib::ErrorSlot error;
  const ObjectList items(secret_password_search_sync(
      &itemSchema(), SECRET_SEARCH_ALL, deadline.cancellable(), error.out(), "service",
      service.c_str(), "account", account.c_str(), nullptr));
  if (error) {
    return failure(error, deadline, limit);
  }
  if (items != nullptr) {
    return lockedFailure();
  }
  return std::nullopt;
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds callLimit)
    : callLimit_(callLimit) {}

KeychainRead SecretServiceKeychain::read(std::string_view serviceName,
                                         std::string_view accountName) {
  const std::string service(serviceName);
  const std::string account(accountName);
  if (auto invalid = invalidAddress(service, account)) {
    return KeychainRead::failed(std::move(*invalid));
  }
  SecretValueHandle secret;
  {
    CallDeadline deadline(callLimit_);
    glib::ErrorSlot error;
    secret.reset(secret_password_lookup_binary_sync(&itemSchema(), deadline.cancellable(),
                                                    error.out(), "service", service.c_str(),
                                                    "account", account.c_str(), nullptr));
    if (error || (secret == nullptr && deadline.expired())) {
      return KeychainRead::failed(failure(error, deadline, callLimit_));
    }
  }
  if (secret == nullptr) {
    if (auto remains = anyItemRemains(service, account, callLimit_)) {
      return KeychainRead::failed(std::move(*remains));
    }
    return KeychainRead::missing();
  }
  gsize length = 0;
  const gchar* bytes = secret_value_get(secret.get(), &length);
  std::string value(bytes, length);
  if (!text::isValidUtf8(value)) {
    return KeychainRead::failed(
        {G_IO_ERROR_INVALID_DATA, "Der Eintrag im Schlüsselbund ist kein gültiger UTF-8-Text."});
  }
  return KeychainRead::found(std::move(value));
}

KeychainStatus SecretServiceKeychain::save(std::string_view serviceName,
                                           std::string_view accountName, std::string_view value) {
  const std::string service(serviceName);
  const std::string account(accountName);
  if (auto invalid = invalidAddress(service, account)) {
    return std::move(*invalid);
  }
  const std::string label = service + "/" + account;
  const SecretValueHandle secret(secret_value_new(value.empty() ? "" : value.data(),
                                                  static_cast<gssize>(value.size()), "text/plain"));
  CallDeadline deadline(callLimit_);
  glib::ErrorSlot error;
  // The Secret Service replaces an item with the same attributes in this one call, so a
  // failed save leaves the previous value in place.
  const gboolean stored = secret_password_store_binary_sync(
      &itemSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.get(), deadline.cancellable(),
      error.out(), "service", service.c_str(), "account", account.c_str(), nullptr);
  if (!stored) {
    return failure(error, deadline, callLimit_);
  }
  return {};
}

KeychainStatus SecretServiceKeychain::remove(std::string_view serviceName,
                                             std::string_view accountName) {
  const std::string service(serviceName);
  const std::string account(accountName);
  if (auto invalid = invalidAddress(service, account)) {
    return std::move(*invalid);
  }
  {
    CallDeadline deadline(callLimit_);
    glib::ErrorSlot error;
    const gboolean removed =
        secret_password_clear_sync(&itemSchema(), deadline.cancellable(), error.out(), "service",
                                   service.c_str(), "account", account.c_str(), nullptr);
    if (error || deadline.expired()) {
      return failure(error, deadline, callLimit_);
    }
    if (removed) {
      return {};
    }
  }
  // Nothing was removed: either there was nothing, or the item stayed locked.
  if (auto remains = anyItemRemains(service, account, callLimit_)) {
    return std::move(*remains);
  }
  return {};
}

}  // namespace textorra::platform
