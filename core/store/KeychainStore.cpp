#include "core/store/KeychainStore.h"

#include "core/store/KeychainError.h"

namespace textorra {

// The application id, so the item is found under the program's own name in the keyring.
const KeychainStore KeychainStore::apiKey{"org.textorra.Textorra", "typesafe-api-key"};

std::optional<std::string> KeychainStore::read(KeychainBackend& backend) const {
  KeychainRead result = lookup(backend);
  if (result.result != KeychainRead::Result::found) {
    return std::nullopt;
  }
  return std::move(result.value);
}

KeychainRead KeychainStore::lookup(KeychainBackend& backend) const {
  return backend.read(service, account);
}

void KeychainStore::save(KeychainBackend& backend, std::string_view value) const {
  const KeychainStatus status = backend.save(service, account, value);
  if (!status.ok()) {
    throw KeychainError(status.code, status.message);
  }
}

bool KeychainStore::remove(KeychainBackend& backend) const {
  return backend.remove(service, account).ok();
}

}  // namespace textorra
