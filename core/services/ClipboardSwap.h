#pragma once

// Text reaches other applications by pasting. To leave the user's clipboard as it was,
// the text is swapped in: the current items are saved, the text is written, and after the
// paste the saved items go back unless somebody changed the pasteboard in the meantime.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/seams/PasteboardLike.h"

namespace textorra {

// What a swap saved and the change count of its own write.
struct ClipboardToken {
  std::vector<PasteboardItem> saved;  // the user's items before the swap
  std::int64_t changeCount = 0;       // the pasteboard's count right after the swap's write

  bool operator==(const ClipboardToken&) const = default;
};

// The user's clipboard text, and whether its item asked clipboard managers not to record
// it (a password manager's copy), so that text built from it can be concealed too.
struct ClipboardText {
  std::string text;
  bool concealed = false;

  bool operator==(const ClipboardText&) const = default;
};

class ClipboardSwap {
 public:
  // Marker types of concealed text; the pasteboard adds them (and the Linux
  // password-manager hint) to a concealed write.
  static constexpr std::string_view concealedType = pasteboard::kConcealedType;
  static constexpr std::string_view transientType = pasteboard::kTransientType;

  // `pasteboard` must outlive the swap.
  explicit ClipboardSwap(PasteboardLike& pasteboard) : pasteboard_(&pasteboard) {}

  PasteboardLike& pasteboard() const { return *pasteboard_; }

  // Saves the user's items and writes `text`. While `previous` is still on the pasteboard
  // (nobody changed it since), its saved items are carried over instead, so a series of
  // swaps restores the clipboard from before the first of them.
  ClipboardToken put(std::string_view text, bool concealed,
                     const std::optional<ClipboardToken>& previous = std::nullopt);

  // Puts the saved items back if the pasteboard still holds the swap's own write.
  bool restoreIfUnchanged(const ClipboardToken& token);

  // The user's clipboard text from before `pending` while that swap is still on the
  // pasteboard, else the text on the pasteboard now. Nothing when no item holds text.
  std::optional<ClipboardText> originalText(const std::optional<ClipboardToken>& pending);

 private:
  PasteboardLike* pasteboard_;
};

}  // namespace textorra
