#pragma once

#include <chrono>

#include "core/seams/KeychainBackend.h"

namespace textorra::platform {

// The keychain over the Secret Service (libsecret): one item per service and account in
// the default collection. Every call is synchronous and ends within `callLimit`, also
// when the service shows an unlock prompt that nobody answers (a session bus that does
// not even complete its handshake takes D-Bus's own timeout of 25 seconds).
class SecretServiceKeychain final : public KeychainBackend {
 public:
  explicit SecretServiceKeychain(std::chrono::milliseconds callLimit = std::chrono::seconds(60));

  KeychainRead read(std::string_view service, std::string_view account) override;
  KeychainStatus save(std::string_view service, std::string_view account,
                      std::string_view value) override;
  KeychainStatus remove(std::string_view service, std::string_view account) override;

 private:
  std::chrono::milliseconds callLimit_;
};

}  // namespace textorra::platform
