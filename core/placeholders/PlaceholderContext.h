#pragma once

// What the placeholder engine needs from outside: the moment of insertion, the time zone,
// the clipboard, the answers to questions, and a way to read other entries' values.

#include <any>
#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace textorra {

// A failure a snippet lookup reports for an id (for example a keychain value that cannot
// be read). The engine never looks inside it: `expand` hands it back to its caller as it
// came, and the caller may take the original error out again with `as`.
class LookupError {
 public:
  explicit LookupError(std::string userMessage) : userMessage_(std::move(userMessage)) {}

  // Keeps `error` as it is; its own userMessage() is what the user is shown.
  template <typename Error>
  requires(!std::same_as<std::remove_cvref_t<Error>, LookupError> &&
           requires(const Error& e) {
             std::string(e.userMessage());
           }) explicit LookupError(Error error)
      : userMessage_(std::string(error.userMessage())), error_(std::move(error)) {}

  const std::string& userMessage() const { return userMessage_; }

  // The error this one was made from, when it is of type `Error`.
  template <typename Error>
  const Error* as() const {
    return std::any_cast<Error>(&error_);
  }

 private:
  std::string userMessage_;
  std::any error_;
};

// What a lookup gives for one id: the entry's value, no value (no entry has this id), or a
// failure of its own.
class LookupResult {
 public:
  LookupResult(std::optional<std::string> value) : state_(std::move(value)) {}
  LookupResult(std::nullopt_t) : state_(std::optional<std::string>()) {}
  LookupResult(std::string value) : state_(std::optional<std::string>(std::move(value))) {}
  LookupResult(LookupError error) : state_(std::move(error)) {}

  bool failed() const { return std::holds_alternative<LookupError>(state_); }
  // The value; absent when there is none or the lookup failed.
  const std::optional<std::string>& value() const;
  // The failure; null when the lookup did not fail.
  const LookupError* error() const { return std::get_if<LookupError>(&state_); }

 private:
  std::variant<std::optional<std::string>, LookupError> state_;
};

// Reads the value of the entry with an id, and may fail.
using SnippetLookup = std::function<LookupResult(std::string_view id)>;

// Reads the value of the entry with an id; never fails (absent when there is none).
using SnippetValueLookup = std::function<std::optional<std::string>(std::string_view id)>;

struct PlaceholderContext {
  // The moment of insertion, in seconds since 2001-01-01 00:00:00 UTC.
  double now = 0;
  // IANA time zone id ("Europe/Berlin") for dates and times.
  std::string timeZone;
  // The user's clipboard text as it was before the insertion.
  std::optional<std::string> clipboard;
  // Answers by question text.
  std::map<std::string, std::string> answers;
  SnippetLookup lookup;
};

}  // namespace textorra
