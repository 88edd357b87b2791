#pragma once

// Moving masked entries whose values are still written in the snippet file into the
// keyring, for the settings window.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/store/SnippetStore.h"

namespace textorra::app {

class KeychainMoves {
 public:
  // `store` must outlive this object; `showToast` tells the user the outcome.
  KeychainMoves(SnippetStore& store, std::function<void(const std::string&)> showToast)
      : store_(store), showToast_(std::move(showToast)) {}

  // Masked entries whose value is still written in the snippet file, in store order.
  std::vector<Snippet> sensitiveSnippetsInFile() const;
  // Moves their values into the keyring and reports the count, or why not, in a toast.
  void moveSensitiveToKeychain();

 private:
  SnippetStore& store_;
  std::function<void(const std::string&)> showToast_;
};

}  // namespace textorra::app
