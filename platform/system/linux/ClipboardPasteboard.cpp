#include "platform/system/linux/ClipboardPasteboard.h"

#include <QClipboard>
#include <QMimeData>
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace textorra::platform {

namespace {

// Targets of the selection protocol itself, not formats of the data, and the format Qt
// adds for any image it can decode; none of them is offered again on restore.
constexpr std::array<std::string_view, 9> kNotData = {
    "TARGETS", "MULTIPLE",         "TIMESTAMP",       "SAVE_TARGETS",           "DELETE",
    "INCR",    "INSERT_SELECTION", "INSERT_PROPERTY", "application/x-qt-image",
};

bool isData(const QString& format) {
  const std::string name = format.toStdString();
  for (const auto meta : kNotData) {
    if (name == meta) {
      return false;
    }
  }
  return !format.isEmpty();
}

// Data this process offers on the clipboard. Another application's fetch reaches it as a
// read on the main thread, while the event loop runs.
class OfferedData final : public QMimeData {
 public:
  explicit OfferedData(std::function<void()> onRead) : onRead_(std::move(onRead)) {}

 protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    onRead_();
    return QMimeData::retrieveData(format, type);
  }

 private:
  std::function<void()> onRead_;
};

// Marks the reads of one scope as this process's own.
class OwnRead {
 public:
  explicit OwnRead(bool& flag) : flag_(flag), was_(std::exchange(flag, true)) {}
  ~OwnRead() { flag_ = was_; }
  OwnRead(const OwnRead&) = delete;
  OwnRead& operator=(const OwnRead&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

ClipboardPasteboard::ClipboardPasteboard(QClipboard& clipboard) : clipboard_(clipboard) {
  QObject::connect(&clipboard_, &QClipboard::changed, &receiver_, [this](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard) {
      ++changeCount_;
    }
  });
}

std::vector<PasteboardItem> ClipboardPasteboard::snapshot() {
  const OwnRead own(fetches_->ownRead);
  const QMimeData* data = clipboard_.mimeData(QClipboard::Clipboard);
  if (data == nullptr) {
    return {};
  }
  PasteboardItem item;
  for (const QString& format : data->formats()) {
    if (isData(format)) {
      const QByteArray bytes = data->data(format);
      item.insert_or_assign(format.toStdString(), std::string(bytes.constData(), bytes.size()));
    }
  }
  if (item.empty()) {
    return {};
  }
  return {std::move(item)};
}

std::vector<PasteboardItem> ClipboardPasteboard::snapshotOf(
    std::span<const std::string_view> types) {
  const OwnRead own(fetches_->ownRead);
  const QMimeData* data = clipboard_.mimeData(QClipboard::Clipboard);
  if (data == nullptr) {
    return {};
  }
  // The owner names its formats in one answer; only the wanted ones are then fetched.
  const QStringList offered = data->formats();
  PasteboardItem item;
  for (const std::string_view type : types) {
    const QString format = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
    if (offered.contains(format)) {
      const QByteArray bytes = data->data(format);
      item.insert_or_assign(std::string(type), std::string(bytes.constData(), bytes.size()));
    }
  }
  if (item.empty()) {
    return {};
  }
  return {std::move(item)};
}

std::unique_ptr<QMimeData> ClipboardPasteboard::offeredData() const {
  return std::make_unique<OfferedData>([fetches = fetches_] {
    if (!fetches->ownRead) {
      ++fetches->count;
    }
  });
}

void ClipboardPasteboard::restore(const std::vector<PasteboardItem>& items) {
  const std::int64_t before = changeCount_;
  // X11 offers one item; a list of several (which no snapshot here makes) gives its
  // first.
  if (items.empty() || items.front().empty()) {
    clipboard_.clear(QClipboard::Clipboard);
  } else {
    std::unique_ptr<QMimeData> data = offeredData();
    for (const auto& [format, bytes] : items.front()) {
      data->setData(QString::fromStdString(format),
                    QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    clipboard_.setMimeData(data.release(), QClipboard::Clipboard);
  }
  if (changeCount_ == before) {
    ++changeCount_;
  }
}

std::int64_t ClipboardPasteboard::write(std::string_view text, bool concealed) {
  const std::int64_t before = changeCount_;
  std::unique_ptr<QMimeData> data = offeredData();
  const auto type = [](std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  };
  data->setData(type(pasteboard::kPlainTextType),
                QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  if (concealed) {
    // Empty but not null: Qt drops formats whose data is null.
    const QByteArray empty("", 0);
    data->setData(type(pasteboard::kConcealedType), empty);
    data->setData(type(pasteboard::kTransientType), empty);
    data->setData(
        type(pasteboard::kPasswordManagerHintType),
        QByteArray(pasteboard::kPasswordManagerHintSecret.data(),
                   static_cast<qsizetype>(pasteboard::kPasswordManagerHintSecret.size())));
  }
  // QClipboard takes ownership of the data.
  clipboard_.setMimeData(data.release(), QClipboard::Clipboard);
  if (changeCount_ == before) {
    ++changeCount_;
  }
  return changeCount_;
}

}  // namespace textorra::platform
