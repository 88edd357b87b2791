/*
 * Turns each call into one operation on a keyring item, built anew from the fixed service and the
 * entry's id; no value is cached here.
 */
#include "core/store/KeychainSecretStore.h"

#include <utility>

#include "core/store/KeychainStore.h"

namespace textorra {
namespace {

KeychainStore item(const std::string& service, std::string_view id) {
  return KeychainStore{service, std::string(id)};
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(KeychainBackend& backend, std::string service)
    : backend_(backend), service_(std::move(service)) {}

KeychainRead KeychainSecretStore::lookup(std::string_view id) {
  return item(service_, id).lookup(backend_);
}

void KeychainSecretStore::write(std::string_view value, std::string_view id) {
  // A refused save leaves here as KeychainError, whereas remove() turns a refusal into false.
  item(service_, id).save(backend_, value);
}

bool KeychainSecretStore::remove(std::string_view id) {
  return item(service_, id).remove(backend_);
}

}  // namespace textorra
