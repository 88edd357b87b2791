/*
 * Keeps secret values in a map for the life of the object; lookups, writes, removals and the
 * failure switch share one mutex.
 */
#include "core/store/InMemorySecretStore.h"

#include <utility>

#include "core/store/KeychainError.h"

namespace textorra {

InMemorySecretStore::InMemorySecretStore(Values values) : values_(std::move(values)) {}

KeychainRead InMemorySecretStore::lookup(std::string_view id) {
  const std::lock_guard guard(lock_);
  const auto it = values_.find(id);
  return it == values_.end() ? KeychainRead::missing() : KeychainRead::found(it->second);
}

void InMemorySecretStore::write(std::string_view value, std::string_view id) {
  const std::lock_guard guard(lock_);
  // Checked before the map is touched, so a failed write leaves the older value in place.
  if (failWrites_) {
    throw KeychainError(-1);
  }
  values_.insert_or_assign(std::string(id), std::string(value));
}

bool InMemorySecretStore::remove(std::string_view id) {
  const std::lock_guard guard(lock_);
  if (const auto it = values_.find(id); it != values_.end()) {
    values_.erase(it);
  }
  // Also true for an id that was not there; failWrites_ does not affect removal.
  return true;
}

bool InMemorySecretStore::failWrites() const {
  const std::lock_guard guard(lock_);
  return failWrites_;
}

void InMemorySecretStore::setFailWrites(bool fail) {
  const std::lock_guard guard(lock_);
  failWrites_ = fail;
}

}  // namespace textorra
