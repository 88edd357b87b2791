#pragma once

#include <memory>

#include "core/seams/KeychainBackend.h"

namespace textorra::platform {

class KeyringThread;

// The keychain over the Secret Service (libsecret): items addressed by the attributes
// "service" and "account", new ones stored in the default collection. Calls are
// synchronous and never ask the user anything: an item or a default collection that is
// locked is a failure, so no call waits on an unlock prompt (and none has to cancel one,
// which makes gnome-keyring abort). Every libsecret call is made on a thread of the
// keychain's own (see KeyringThread.h); callers on any thread wait for its answer.
class SecretServiceKeychain final : public KeychainBackend {
 public:
  SecretServiceKeychain();
  ~SecretServiceKeychain() override;
  SecretServiceKeychain(const SecretServiceKeychain&) = delete;
  SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

  // An item whose value is not UTF-8 text is a failure: it exists but cannot be used.
  KeychainRead read(std::string_view service, std::string_view account) override;
  // Asks for the item alone: its secret is not loaded, and a locked item counts as there.
  KeychainRead presence(std::string_view service, std::string_view account) override;
  KeychainStatus save(std::string_view service, std::string_view account,
                      std::string_view value) override;
  KeychainStatus remove(std::string_view service, std::string_view account) override;

 private:
  std::unique_ptr<KeyringThread> thread_;
};

}  // namespace textorra::platform
