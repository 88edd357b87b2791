/*
 * Moves sensitive values from the snippet file to the keyring in two phases.
 * moveSensitiveToKeychain takes a snapshot of the values, tries the resulting document on the
 * store and hands the writes to the keyring. When they end, written applies the change to the
 * entries the store holds by then. moving_ is set in between and keeps a second move from
 * starting.
 */
#include "app/controller/KeychainMoves.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <utility>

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

namespace {

std::string countText(int count) {
  return count == 1 ? std::string("1 Eintrag liegt jetzt im Schlüsselbund")
                    : std::to_string(count) + " Einträge liegen jetzt im Schlüsselbund";
}

}  // namespace

// Works on a copy of the store's current entries, so it serves both the check beforehand and the
// save afterwards. If an entry went from "a" to "b" while "a" was being written, it stays in the
// file with "b" and is not counted.
std::pair<std::vector<Snippet>, int> KeychainMoves::moved(
    const std::vector<Snippet>& written) const {
  std::vector<Snippet> changed = store_.snippets();
  int count = 0;
  for (Snippet& snippet : changed) {
    // Only an entry that still holds the value the keyring took.
    const bool taken = std::any_of(written.begin(), written.end(), [&](const Snippet& value) {
      return value.id == snippet.id && value.value == snippet.value;
    });
    if (!taken || snippet.storage != SnippetStorage::file) {
      continue;
    }
    snippet.value.clear();
    snippet.storage = SnippetStorage::keychain;
    ++count;
  }
  return {std::move(changed), count};
}

void KeychainMoves::moveSensitiveToKeychain() {
  if (moving_) {
    return;
  }
  std::vector<Snippet> values = sensitiveSnippetsInFile();
  if (values.empty()) {
    showToast_(countText(0));
    return;
  }
  try {
    store_.checkSave(SnippetDocument{store_.groups(), moved(values).first});
  } catch (const SnippetSaveError& error) {
    showToast_(error.userMessage());
    return;
  } catch (const std::exception& error) {
    showToast_(std::string("Verschieben fehlgeschlagen: ") + error.what());
    return;
  }
  // The work returns the text of the first failure, or nullopt once all values are written. The
  // completion wraps that in another optional, whose outer level is empty when no answer came.
  moving_ = keyring_.ask(
      // The store's secret store keeps nothing of its own between calls.
      [&secrets = store_.secrets(), values](KeychainBackend&) -> std::optional<std::string> {
        for (const Snippet& snippet : values) {
          try {
            secrets.write(snippet.value, snippet.id);
          } catch (const std::exception& error) {
            return std::string(error.what());
          }
        }
        return std::nullopt;
      },
      [this, values](std::optional<std::optional<std::string>> outcome) {
        // Cleared before the outcome is handled, so a new move can start after a failure too.
        const std::optional<PendingCompletion> done = std::exchange(moving_, std::nullopt);
        if (!outcome) {
          showToast_(std::string("Verschieben fehlgeschlagen: ") +
                     std::string(KeyringAccess::noAnswer));
          return;
        }
        written(values, std::move(*outcome));
      });
}

void KeychainMoves::written(const std::vector<Snippet>& values,
                            std::optional<std::string> failure) {
  if (failure) {
    showToast_("Verschieben fehlgeschlagen: " + *failure);
    return;
  }
  auto [changed, count] = moved(values);
  try {
    // With every entry changed or gone meanwhile, nothing is saved and the toast reports 0.
    if (count > 0) {
      store_.save(SnippetDocument{store_.groups(), std::move(changed)});
    }
    showToast_(countText(count));
  } catch (const SnippetSaveError& error) {
    showToast_(error.userMessage());
  } catch (const std::exception& error) {
    showToast_(std::string("Verschieben fehlgeschlagen: ") + error.what());
  }
}

}  // namespace textorra::app
