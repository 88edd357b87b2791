#include "app/controller/KeychainMoves.h"

#include <exception>
#include <set>

namespace textorra::app {

std::vector<Snippet> KeychainMoves::sensitiveSnippetsInFile() const {
  std::vector<Snippet> result;
  for (const Snippet& snippet : store_.snippets()) {
    if (snippet.sensitive && snippet.storage == SnippetStorage::file) {
      result.push_back(snippet);
    }
  }
  return result;
}

void KeychainMoves::moveSensitiveToKeychain() {
  std::set<std::string, std::less<>> ids;
  for (const Snippet& snippet : sensitiveSnippetsInFile()) {
    ids.insert(snippet.id);
  }
  try {
    const int count = store_.moveToKeychain(ids);
    showToast_(count == 1 ? std::string("1 Eintrag liegt jetzt im Schlüsselbund")
                          : std::to_string(count) + " Einträge liegen jetzt im Schlüsselbund");
  } catch (const SnippetSaveError& error) {
    showToast_(error.userMessage());
  } catch (const std::exception& error) {
    showToast_(std::string("Verschieben fehlgeschlagen: ") + error.what());
  }
}

}  // namespace textorra::app
