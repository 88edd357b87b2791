/*
 * Decides concealment from the protection of the entries involved and from clipboard placeholders,
 * which are found with the placeholder engine's own segmentation; concealsText combines the two.
 */
#include "core/placeholders/Concealment.h"

#include <algorithm>

#include "core/placeholders/PlaceholderEngine.h"
#include "core/placeholders/PlaceholderToken.h"

namespace textorra {
namespace {

bool holdsClipboardPlaceholder(std::string_view text) {
  const auto segments = PlaceholderEngine::segments(text);
  // Only token segments count, so the bare word in ordinary text does not match.
  return std::any_of(segments.begin(), segments.end(), [](const PlaceholderEngine::Segment& s) {
    return s.kind == PlaceholderEngine::Segment::Kind::token &&
           placeholders::readToken(s.text).name == "zwischenablage";
  });
}

}  // namespace

bool isProtected(const Snippet& snippet) {
  return snippet.protection() != ProtectionLevel::normal;
}

bool takesClipboard(std::string_view templateText, std::span<const Snippet> pulledIn) {
  return holdsClipboardPlaceholder(templateText) ||
         std::any_of(pulledIn.begin(), pulledIn.end(), [](const Snippet& snippet) {
           // The stored values are searched too, because a placeholder inside a pulled-in entry
           // does not appear in the template.
           return holdsClipboardPlaceholder(snippet.value);
         });
}

bool concealsText(const Snippet& chosen, std::string_view templateText,
                  std::span<const Snippet> pulledIn, bool clipboardConcealed) {
  // Protection is checked first; texts are split into segments only when the clipboard item was
  // concealed.
  return isProtected(chosen) || std::any_of(pulledIn.begin(), pulledIn.end(), isProtected) ||
         (clipboardConcealed && takesClipboard(templateText, pulledIn));
}

}  // namespace textorra
