#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/seams/KeychainBackend.h"

namespace textorra {

// Values of entries kept outside the snippet file, addressed by the entry's id.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The stored value, or absent: both when nothing is stored and when the store could not
  // be asked. Callers that would delete, move or overwrite a value use lookup() instead.
  std::optional<std::string> read(std::string_view id) {
    KeychainRead result = lookup(id);
    if (result.result != KeychainRead::Result::found) {
      return std::nullopt;
    }
    return std::move(result.value);
  }

  // Tells a stored value, nothing stored and a store that could not be asked apart.
  virtual KeychainRead lookup(std::string_view id) = 0;

  // Stores `value` under `id`, replacing an older value. Throws KeychainError; a failed
  // write leaves the older value in place.
  virtual void write(std::string_view value, std::string_view id) = 0;

  // Removes the value of `id` (nothing stored is fine). Returns false when the store
  // refused, so callers that keep track of values to remove can try again later; callers
  // that do not care may ignore it.
  virtual bool remove(std::string_view id) = 0;
};

}  // namespace textorra
