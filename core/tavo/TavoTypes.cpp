/*
 * Turns the outcome of asking the assistant into what callers show: a probability, a German
 * message, or a status kind. TavoStatus keeps one variant, and the type it holds decides between
 * skipped, failed and the simple states.
 */
#include "core/tavo/TavoTypes.h"

namespace textorra {

double TavoSuggestion::probability(std::string_view id) const {
  // The map's default ordering compares only std::string, so the view is copied for the lookup.
  // find() also keeps an unknown id from being inserted.
  const auto it = probabilities.find(std::string(id));
  return it == probabilities.end() ? 0.0 : it->second;
}

std::string TavoError::userMessage() const {
  switch (kind_) {
    case Kind::http:
      return "Fehler vom Server (HTTP " + std::to_string(statusCode_) + ")";
    case Kind::network:
      return "Keine Verbindung: " + text_;
    case Kind::invalidResponse:
      return "Unerwartete Antwort: " + text_;
    case Kind::unauthorized:
      return "API-Key ungültig";
    case Kind::rateLimited:
      return "Zu viele Anfragen, kurz warten";
    case Kind::overloaded:
      return "Tavo ist gerade überlastet";
    case Kind::timeout:
      return "Tavo hat nicht rechtzeitig geantwortet";
  }
  return {};
}

// Returns views of string literals, so the result stays valid for the whole run.
std::string_view userMessage(TavoSkipReason reason) {
  switch (reason) {
    case TavoSkipReason::secureField:
      return "Passwortfeld: nichts wird gesendet";
    case TavoSkipReason::excludedApp:
      return "App ausgeschlossen: nichts wird gesendet";
    case TavoSkipReason::disabled:
      return "Tavo ist ausgeschaltet";
    case TavoSkipReason::noAPIKey:
      return "Kein TypeSafe-API-Key hinterlegt";
    case TavoSkipReason::noConsent:
      return "Einwilligung für Tavo fehlt (Einstellungen → Tavo)";
    case TavoSkipReason::noContext:
      return "Kein Kontext (Bedienungshilfen-Berechtigung fehlt?)";
    case TavoSkipReason::emptyContext:
      return "Dieses Feld liefert keinen Kontext";
  }
  return {};
}

bool isPrivacyLock(TavoSkipReason reason) {
  // A newly added reason counts as no lock until it is named here.
  return reason == TavoSkipReason::secureField || reason == TavoSkipReason::excludedApp;
}

TavoStatus::Kind TavoStatus::kind() const {
  if (std::holds_alternative<TavoSkipReason>(state_)) {
    return Kind::skipped;
  }
  if (std::holds_alternative<TavoError>(state_)) {
    return Kind::failed;
  }
  // Reached only when the variant holds a Kind; std::get would throw for the other two types. The
  // factories store just idle, loading or done here, as skipped and failed follow from the
  // payload's type.
  return std::get<Kind>(state_);
}

std::optional<TavoSkipReason> TavoStatus::skipReason() const {
  if (const auto* reason = std::get_if<TavoSkipReason>(&state_)) {
    return *reason;
  }
  return std::nullopt;
}

}  // namespace textorra
