#pragma once

// What asking the assistant ("Tavo") can come to: its answer for one field, why a request
// failed, why none was sent, and the status the picker and the form-fill window show.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace textorra {

// The assistant's answer for one field.
struct TavoSuggestion {
  std::string best;  // a snippet id, or "none"
  std::map<std::string, double> probabilities;
  double confidence = 0;
  double wantsStored = 0;

  // The probability given for `id`; 0 when the answer did not mention it.
  double probability(std::string_view id) const;

  bool operator==(const TavoSuggestion&) const = default;
};

class TavoError {
 public:
  enum class Kind {
    http,
    network,
    invalidResponse,
    unauthorized,
    rateLimited,
    overloaded,
    timeout
  };

  static TavoError http(int statusCode) { return TavoError(Kind::http, statusCode, {}); }
  static TavoError network(std::string description) {
    return TavoError(Kind::network, 0, std::move(description));
  }
  static TavoError invalidResponse(std::string reason) {
    return TavoError(Kind::invalidResponse, 0, std::move(reason));
  }
  static TavoError unauthorized() { return TavoError(Kind::unauthorized, 0, {}); }
  static TavoError rateLimited() { return TavoError(Kind::rateLimited, 0, {}); }
  static TavoError overloaded() { return TavoError(Kind::overloaded, 0, {}); }
  static TavoError timeout() { return TavoError(Kind::timeout, 0, {}); }

  Kind kind() const { return kind_; }
  int statusCode() const { return statusCode_; }     // http only
  const std::string& text() const { return text_; }  // network and invalidResponse only

  std::string userMessage() const;

  bool operator==(const TavoError&) const = default;

 private:
  TavoError(Kind kind, int statusCode, std::string text)
      : kind_(kind), statusCode_(statusCode), text_(std::move(text)) {}

  Kind kind_;
  int statusCode_;
  std::string text_;
};

enum class TavoSkipReason {
  secureField,
  excludedApp,
  disabled,
  noAPIKey,
  noConsent,
  noContext,
  emptyContext,
};

std::string_view userMessage(TavoSkipReason reason);
// True for the reasons that protect the user's data (shown as a lock).
bool isPrivacyLock(TavoSkipReason reason);

// The assistant's state as the picker and the form-fill window show it.
class TavoStatus {
 public:
  enum class Kind { skipped, failed, idle, loading, done };

  static TavoStatus skipped(TavoSkipReason reason) { return TavoStatus(reason); }
  static TavoStatus failed(TavoError error) { return TavoStatus(std::move(error)); }
  static TavoStatus idle() { return TavoStatus(Kind::idle); }
  static TavoStatus loading() { return TavoStatus(Kind::loading); }
  static TavoStatus done() { return TavoStatus(Kind::done); }

  Kind kind() const;
  std::optional<TavoSkipReason> skipReason() const;
  const TavoError* error() const { return std::get_if<TavoError>(&state_); }

  bool operator==(const TavoStatus&) const = default;

 private:
  explicit TavoStatus(TavoSkipReason reason) : state_(reason) {}
  explicit TavoStatus(TavoError error) : state_(std::move(error)) {}
  explicit TavoStatus(Kind simple) : state_(simple) {}

  // A skip reason, an error, or one of idle / loading / done.
  std::variant<TavoSkipReason, TavoError, Kind> state_;
};

}  // namespace textorra
