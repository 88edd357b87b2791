#pragma once

#include <string>
#include <string_view>

#include "core/seams/KeychainBackend.h"
#include "core/store/SecretStore.h"

namespace textorra {

// Entry values in the keyring: one item per entry under a fixed service, the entry's id as
// the account. The backend must outlive the store.
class KeychainSecretStore final : public SecretStore {
 public:
  KeychainSecretStore(KeychainBackend& backend, std::string service);

  const std::string& service() const { return service_; }

  KeychainRead lookup(std::string_view id) override;
  void write(std::string_view value, std::string_view id) override;
  bool remove(std::string_view id) override;

 private:
  KeychainBackend& backend_;
  std::string service_;
};

}  // namespace textorra
