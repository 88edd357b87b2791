#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace textorra {

// A keyring operation failed. Equal errors have equal status codes; the description is the
// German text for the user and only shown, never compared.
class KeychainError : public std::exception {
 public:
  explicit KeychainError(std::int32_t status, std::string description = {});

  std::int32_t status() const { return status_; }
  // The keyring backend's description, or a generic one.
  const char* what() const noexcept override { return description_.c_str(); }

  bool operator==(const KeychainError& other) const { return status_ == other.status_; }

 private:
  std::int32_t status_;
  std::string description_;
};

}  // namespace textorra
