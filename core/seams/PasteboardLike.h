#pragma once

#include <cstdint>
#include <map>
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

  // Replaces the contents with `items` (an empty list leaves the pasteboard empty).
  virtual void restore(const std::vector<PasteboardItem>& items) = 0;

  // Replaces the contents with one item holding `text` as plain text; when `concealed`,
  // the item also carries the concealed, transient and password-manager-hint markers.
  // Returns the change count after the write.
  virtual std::int64_t write(std::string_view text, bool concealed) = 0;
};

}  // namespace textorra
