#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/store/SecretStore.h"

namespace textorra {

// Entry values in memory, for use without a keyring. Safe to use from any thread.
class InMemorySecretStore final : public SecretStore {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;

  explicit InMemorySecretStore(Values values = {});
  InMemorySecretStore(const InMemorySecretStore&) = delete;
  InMemorySecretStore& operator=(const InMemorySecretStore&) = delete;

  KeychainRead lookup(std::string_view id) override;
  // Throws KeychainError with status -1 while writes are set to fail.
  void write(std::string_view value, std::string_view id) override;
  bool remove(std::string_view id) override;

  bool failWrites() const;
  void setFailWrites(bool fail);

 private:
  mutable std::mutex lock_;
  Values values_;
  bool failWrites_ = false;
};

}  // namespace textorra
