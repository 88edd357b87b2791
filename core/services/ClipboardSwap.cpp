#include "core/services/ClipboardSwap.h"

#include <array>

#include "core/text/Unicode.h"

namespace textorra {

namespace {

// X11 clients offer UTF-8 text under several names; the first one an item has is read.
constexpr std::array<std::string_view, 3> kPlainTextTypes{
    pasteboard::kPlainTextType,
    "text/plain;charset=utf-8",
    "UTF8_STRING",
};

// What reading the user's text needs of the pasteboard: the text and the markers of
// concealed text, none of the item's other types.
constexpr std::array<std::string_view, 5> kTextAndMarkerTypes{
    kPlainTextTypes[0],
    kPlainTextTypes[1],
    kPlainTextTypes[2],
    pasteboard::kConcealedType,
    pasteboard::kPasswordManagerHintType,
};

bool isConcealed(const PasteboardItem& item) {
  if (item.contains(std::string(pasteboard::kConcealedType))) {
    return true;
  }
  const auto hint = item.find(std::string(pasteboard::kPasswordManagerHintType));
  return hint != item.end() && hint->second == pasteboard::kPasswordManagerHintSecret;
}

// The text of the first item that offers plain text, with that item's concealment.
std::optional<ClipboardText> firstPlainText(const std::vector<PasteboardItem>& items) {
  for (const PasteboardItem& item : items) {
    for (const std::string_view type : kPlainTextTypes) {
      const auto data = item.find(std::string(type));
      if (data != item.end()) {
        return ClipboardText{text::decodeUtf8Lossy(data->second), isConcealed(item)};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

ClipboardToken ClipboardSwap::put(std::string_view text, bool concealed,
                                  const std::optional<ClipboardToken>& previous) {
  std::vector<PasteboardItem> saved =
      previous && pasteboard_->changeCount() == previous->changeCount ? previous->saved
                                                                      : pasteboard_->snapshot();
  const std::int64_t changeCount = pasteboard_->write(text, concealed);
  return ClipboardToken{std::move(saved), changeCount};
}

bool ClipboardSwap::restoreIfUnchanged(const ClipboardToken& token) {
  if (pasteboard_->changeCount() != token.changeCount) {
    return false;
  }
  pasteboard_->restore(token.saved);
  return true;
}

std::optional<ClipboardText> ClipboardSwap::originalText(
    const std::optional<ClipboardToken>& pending) {
  if (pending && pasteboard_->changeCount() == pending->changeCount) {
    return firstPlainText(pending->saved);
  }
  return firstPlainText(pasteboard_->snapshotOf(kTextAndMarkerTypes));
}

}  // namespace textorra
