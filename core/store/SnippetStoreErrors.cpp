/*
 * Composes the German texts that the store's three error types carry. Each constructor builds its
 * text once from a kind or an error code, and what() then only hands out the stored string. The
 * switches have no default branch, so a new kind needs its own case.
 */
#include "core/store/SnippetStoreErrors.h"

#include <utility>

#include "core/files/Files.h"
#include "core/store/KeyringAccess.h"

namespace textorra {
namespace {

std::string saveMessage(SnippetSaveError::Kind kind, const std::string& problem) {
  switch (kind) {
    case SnippetSaveError::Kind::fileHasErrors:
      return "snippets.json enthält einen Fehler. Erst beheben, dann speichern.";
    case SnippetSaveError::Kind::fileHasWarnings:
      return "snippets.json enthält Warnungen. Erst beheben, damit beim Speichern nichts "
             "verloren geht.";
    case SnippetSaveError::Kind::fileChangedOnDisk:
      return "snippets.json wurde inzwischen geändert. Bitte erneut versuchen.";
    case SnippetSaveError::Kind::documentInvalid:
      return "Nicht gespeichert – " + problem;
  }
  return {};
}

}  // namespace

// userMessage_ reads kind_ and problem_, so it must stay declared after them. The parameter has
// been moved from by then; only the member still holds the text.
SnippetSaveError::SnippetSaveError(Kind kind, std::string problem)
    : kind_(kind), problem_(std::move(problem)), userMessage_(saveMessage(kind_, problem_)) {}

SnippetWriteError::SnippetWriteError(std::error_code error, const std::string& action)
    : std::system_error(error, action), message_(action + ": " + files::failureReason(error)) {}

std::string SnippetValueError::messageFor(Kind kind, const std::string& title) {
  switch (kind) {
    case Kind::missingSecret:
      return "Wert für „" + title + "“ fehlt im Schlüsselbund";
    case Kind::unreadableSecret:
      return "Wert für „" + title + "“ ist im Schlüsselbund nicht lesbar – ist er gesperrt?";
    case Kind::secretNotInTime:
      // Leaves the switch for the shared return below, which takes its wording from KeyringAccess.
      break;
  }
  return "Wert für „" + title + "“: " + std::string(KeyringAccess::noAnswer);
}

SnippetValueError::SnippetValueError(Kind kind, std::string id, std::string title)
    : kind_(kind),
      id_(std::move(id)),
      title_(std::move(title)),
      userMessage_(messageFor(kind_, title_)) {}

}  // namespace textorra
