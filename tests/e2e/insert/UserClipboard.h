#pragma once

// The user's clipboard as another application holds it, for the end-to-end tests of
// pasting: a text beside bytes that text handling would change (NUL, CR LF, high bytes),
// and what other clients read from the clipboard.

#include <QProcess>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/seams/PasteboardLike.h"

namespace textorra::e2e {

extern const std::string kUserText;
extern const std::string kUserPng;

// What another client reads from the clipboard as `target`; none when it cannot. Runs
// this process's event loop meanwhile: it may be the owner that is asked.
std::optional<std::string> readClipboard(const char* target);
std::vector<std::string> clipboardTargets();

// Another application that takes the clipboard with kUserText and kUserPng, and ends when
// someone else takes it or the object goes.
class UserClipboard {
 public:
  UserClipboard() = default;
  ~UserClipboard();
  UserClipboard(const UserClipboard&) = delete;
  UserClipboard& operator=(const UserClipboard&) = delete;

  // Copies, and waits until `pasteboard` has seen the copy.
  ::testing::AssertionResult copy(PasteboardLike& pasteboard);
  // The copy as `pasteboard` saw it.
  const std::vector<PasteboardItem>& items() const { return items_; }
  // Waits until `pasteboard` holds the copy again, then checks it byte for byte as
  // another client reads it, without a concealed marker.
  ::testing::AssertionResult isBack(PasteboardLike& pasteboard) const;

 private:
  QProcess owner_;
  std::vector<PasteboardItem> items_;
};

}  // namespace textorra::e2e
