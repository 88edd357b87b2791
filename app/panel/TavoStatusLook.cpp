/*
 * Maps each kind of assistant status to a symbol, tone, tooltip and accessible name; idle gives
 * the default look without a symbol.
 */
#include "app/panel/TavoStatusLook.h"

namespace textorra::app {

TavoStatusLook TavoStatusLook::of(const TavoStatus& status) {
  using Kind = TavoStatus::Kind;
  switch (status.kind()) {
    case Kind::skipped: {
      // Relies on a skipped status carrying a reason, just as the failed case relies on an error
      // being present.
      const TavoSkipReason reason = *status.skipReason();
      const std::string message(userMessage(reason));
      return {isPrivacyLock(reason) ? Symbol::lock : Symbol::sparkles, Tone::secondary, message,
              message};
    }
    case Kind::failed: {
      const std::string message = status.error()->userMessage();
      return {Symbol::sparkles, Tone::tertiary, message, "Tavo nicht verfügbar: " + message};
    }
    case Kind::idle:
      return {};
    case Kind::loading:
      return {Symbol::spinner, Tone::secondary, "Tavo denkt nach …", "Tavo denkt nach"};
    case Kind::done:
      return {Symbol::sparkles, Tone::brand, "Sortiert mit Tavo", "Sortiert mit Tavo"};
  }
  return {};
}

}  // namespace textorra::app
