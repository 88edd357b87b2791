#pragma once

// Moving masked entries whose values are still written in the snippet file into the
// keyring, for the settings window.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/services/Deadline.h"
#include "core/store/KeyringAccess.h"
#include "core/store/SnippetStore.h"

namespace textorra::app {

class KeychainMoves {
 public:
  // `store` and `keyring` must outlive this object; `showToast` tells the user the outcome.
  KeychainMoves(SnippetStore& store, KeyringAccess& keyring,
                std::function<void(const std::string&)> showToast)
      : store_(store), keyring_(keyring), showToast_(std::move(showToast)) {}

  // Masked entries whose value is still written in the snippet file, in store order.
  std::vector<Snippet> sensitiveSnippetsInFile() const;
  // Moves their values into the keyring and reports the count, or why not, in a toast. The
  // store's refusals come first; the values then go to the keyring in order, off the main
  // thread, and the file is written without them once the keyring took them all. A refusal
  // or no answer in time writes no file; values already taken stay in the keyring. A move
  // asked for while one is under way is not started.
  void moveSensitiveToKeychain();

 private:
  // The store's entries with the moved ones in the keyring (values emptied), and how many.
  std::pair<std::vector<Snippet>, int> moved(const std::vector<Snippet>& written) const;
  void written(const std::vector<Snippet>& values, std::optional<std::string> failure);

  SnippetStore& store_;
  KeyringAccess& keyring_;
  std::optional<PendingCompletion> moving_;
  std::function<void(const std::string&)> showToast_;
};

}  // namespace textorra::app
