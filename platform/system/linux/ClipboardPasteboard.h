#pragma once

#include <QObject>
#include <memory>

#include "core/seams/PasteboardLike.h"

class QClipboard;
class QMimeData;

namespace textorra::platform {

// The general pasteboard: the X11 CLIPBOARD selection through QClipboard. X11 holds one
// item, offered in every format its owner names. Lives on the main thread, whose event
// loop must keep running while this process owns the clipboard: other applications ask
// it for the data when they paste.
class ClipboardPasteboard final : public PasteboardLike {
 public:
  explicit ClipboardPasteboard(QClipboard& clipboard);

  std::int64_t changeCount() const override { return changeCount_; }
  // Counts the reads of the data this process wrote that it did not make itself: those
  // are other applications fetching it (a target handling the paste, a clipboard manager).
  std::optional<std::int64_t> fetchCount() const override { return fetches_->count; }
  std::vector<PasteboardItem> snapshot() override;
  // Fetches only the named formats from the owner.
  std::vector<PasteboardItem> snapshotOf(std::span<const std::string_view> types) override;
  void restore(const std::vector<PasteboardItem>& items) override;
  std::int64_t write(std::string_view text, bool concealed) override;

 private:
  // Empty data to offer, counting the reads of other applications.
  std::unique_ptr<QMimeData> offeredData() const;

  QClipboard& clipboard_;
  QObject receiver_;  // ends the connection to the clipboard with this object
  std::int64_t changeCount_ = 0;
  struct Fetches {
    std::int64_t count = 0;
    bool ownRead = false;  // set while this process reads its own data
  };
  // Shared with the data handed to the clipboard, which may outlive this object.
  std::shared_ptr<Fetches> fetches_ = std::make_shared<Fetches>();
};

}  // namespace textorra::platform
