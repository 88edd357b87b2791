#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textorra {

// One pasteboard item: each offered type (a MIME type here) with its bytes.
using PasteboardItem = std::map<std::string, std::string>;

namespace pasteboard {
// The plain-text type of written text (UTF-8).
inline constexpr std::string_view kPlainTextType = "text/plain";
// Marker types that ask clipboard managers not to record concealed text.
inline constexpr std::string_view kConcealedType = "org.nspasteboard.ConcealedType";
inline constexpr std::string_view kTransientType = "org.nspasteboard.TransientType";
// What Linux clipboard managers (KDE's and others) honour; its data is "secret".
inline constexpr std::string_view kPasswordManagerHintType = "x-kde-passwordManagerHint";
inline constexpr std::string_view kPasswordManagerHintSecret = "secret";
}  // namespace pasteboard

// The general pasteboard, in the shape the clipboard swap needs.
class PasteboardLike {
 public:
  virtual ~PasteboardLike() = default;

  // Changes whenever the pasteboard's contents change, whoever changed them.
  virtual std::int64_t changeCount() const = 0;

  // Every item now on the pasteboard with the data of each of its types.
  virtual std::vector<PasteboardItem> snapshot() = 0;

  // As snapshot(), but with the data of the types in `types` only (items without any of
  // them are left out): a reader of the text need not copy an image of megabytes. This one
  // sorts them out of a whole snapshot; a pasteboard that can fetch types one by one does
  // better.
  virtual std::vector<PasteboardItem> snapshotOf(std::span<const std::string_view> types) {
    std::vector<PasteboardItem> items;
    for (PasteboardItem& item : snapshot()) {
      PasteboardItem kept;
      for (const std::string_view type : types) {
        if (auto found = item.find(std::string(type)); found != item.end()) {
          kept.insert(std::move(*found));
        }
      }
      if (!kept.empty()) {
        items.push_back(std::move(kept));
      }
    }
    return items;
  }

  // How often other applications have fetched data written by this process so far: it
  // rises when a target handles a paste of it. Nothing when this pasteboard cannot tell.
  virtual std::optional<std::int64_t> fetchCount() const { return std::nullopt; }

  // Replaces the contents with `items` (an empty list leaves the pasteboard empty).
  virtual void restore(const std::vector<PasteboardItem>& items) = 0;

  // Replaces the contents with one item holding `text` as plain text; when `concealed`,
  // the item also carries the concealed, transient and password-manager-hint markers.
  // Returns the change count after the write.
  virtual std::int64_t write(std::string_view text, bool concealed) = 0;
};

}  // namespace textorra
