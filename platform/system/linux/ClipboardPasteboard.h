#pragma once

#include <QObject>

#include "core/seams/PasteboardLike.h"

class QClipboard;

namespace textorra::platform {

// The general pasteboard: the X11 CLIPBOARD selection through QClipboard. X11 holds one
// item, offered in every format its owner names. Lives on the main thread, whose event
// loop must keep running while this process owns the clipboard: other applications ask
// it for the data when they paste.
class ClipboardPasteboard final : public PasteboardLike {
 public:
  explicit ClipboardPasteboard(QClipboard& clipboard);

  std::int64_t changeCount() const override { return changeCount_; }
  std::vector<PasteboardItem> snapshot() override;
  // Fetches only the named formats from the owner.
  std::vector<PasteboardItem> snapshotOf(std::span<const std::string_view> types) override;
  void restore(const std::vector<PasteboardItem>& items) override;
  std::int64_t write(std::string_view text, bool concealed) override;

 private:
  QClipboard& clipboard_;
  QObject receiver_;  // ends the connection to the clipboard with this object
  std::int64_t changeCount_ = 0;
};

}  // namespace textorra::platform
