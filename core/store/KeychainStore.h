#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/seams/KeychainBackend.h"

namespace textorra {

// One keyring item, addressed by service and account. The keyring itself is the backend
// handed to each operation.
struct KeychainStore {
  std::string service;
  std::string account;

  // The assistant's API key.
  static const KeychainStore apiKey;

  // The item's text, or absent: missing, refused, unreachable and undecodable alike.
  std::optional<std::string> read(KeychainBackend& backend) const;
  // Found, missing or failed; the backend reports an item that is not UTF-8 text as failed,
  // since it exists but cannot be used or safely replaced.
  KeychainRead lookup(KeychainBackend& backend) const;
  // Replaces the item's value in one step; throws KeychainError and then keeps the old one.
  void save(KeychainBackend& backend, std::string_view value) const;
  // Removes the item (a missing item is fine); false when the keyring refused.
  bool remove(KeychainBackend& backend) const;

  bool operator==(const KeychainStore&) const = default;
};

}  // namespace textorra
