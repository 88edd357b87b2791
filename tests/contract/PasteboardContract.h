#pragma once

// The pasteboard contract: the same cases against the fake pasteboard and the X11
// clipboard, so that the clipboard swap tested on the fake behaves so on the desktop.

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/seams/PasteboardLike.h"

namespace textorra::contract {

class ClipboardUnderTest {
 public:
  virtual ~ClipboardUnderTest() = default;
  virtual PasteboardLike& pasteboard() = 0;
  // Another application takes the clipboard with this content; returns once the
  // pasteboard has seen the change.
  virtual void anotherApplicationCopies(const PasteboardItem& item) = 0;
  virtual bool eventually(const std::function<bool()>& condition) = 0;
};

struct ClipboardKind {
  std::string name;
  std::function<std::unique_ptr<ClipboardUnderTest>()> make;
};

class PasteboardContract : public ::testing::TestWithParam<ClipboardKind> {
 protected:
  void SetUp() override { clipboard_ = GetParam().make(); }
  PasteboardLike& pasteboard() { return clipboard_->pasteboard(); }

  std::unique_ptr<ClipboardUnderTest> clipboard_;
};

inline void PrintTo(const ClipboardKind& kind, std::ostream* out) {
  *out << kind.name;
}

inline std::string clipboardKindName(const ::testing::TestParamInfo<ClipboardKind>& info) {
  return info.param.name;
}

}  // namespace textorra::contract
