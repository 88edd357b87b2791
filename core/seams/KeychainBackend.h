#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace textorra {

// The outcome of a keychain operation: code 0 is success; anything else is a failure
// with the backend's own description.
struct KeychainStatus {
  std::int32_t code = 0;
  std::string message;

  bool ok() const { return code == 0; }
  bool operator==(const KeychainStatus&) const = default;
};

// A read tells three results apart, so that callers which would delete, move or overwrite
// a secret can refuse when the keyring could not be asked at all.
struct KeychainRead {
  enum class Result { found, missing, failed };

  Result result = Result::missing;
  std::string value;      // the secret, when found
  KeychainStatus status;  // why, when failed

  static KeychainRead found(std::string value) { return {Result::found, std::move(value), {}}; }
  static KeychainRead missing() { return {Result::missing, {}, {}}; }
  static KeychainRead failed(KeychainStatus status) {
    return {Result::failed, {}, std::move(status)};
  }
};

// Secrets addressed by service and account (the system keyring on Linux).
class KeychainBackend {
 public:
  virtual ~KeychainBackend() = default;

  virtual KeychainRead read(std::string_view service, std::string_view account) = 0;

  // Whether the item exists, without handing its value over: found (with an empty value),
  // missing or failed. A backend that cannot ask without reading reads.
  virtual KeychainRead presence(std::string_view service, std::string_view account) {
    KeychainRead answer = read(service, account);
    answer.value.clear();
    return answer;
  }

  // Stores `value`, replacing an existing item in one step: when the save fails the
  // previous value stays in place and readable.
  virtual KeychainStatus save(std::string_view service, std::string_view account,
                              std::string_view value) = 0;

  // Removes the item; removing an item that does not exist succeeds.
  virtual KeychainStatus remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace textorra
