#pragma once

// The small readers of another application's accessibility elements, shared by the
// context reader and the form reader. Every value that cannot be read, is missing, has
// another type or is empty after trimming counts as absent; nothing is reported.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry/Geometry.h"
#include "platform/accessibility/Accessibility.h"

namespace textorra::app {

// Roles of fields that take typed text ("AXTextField", "AXTextArea", "AXComboBox",
// "AXSecureTextField"): a field is never another field's label.
bool isEditableRole(std::string_view role);

// The attributes of one element read in one request, interpreted as AttributeReader's
// single reads are. An attribute that was not asked for is absent.
class AttributeValues {
 public:
  std::optional<platform::AXElement> element(std::string_view attribute) const;
  std::optional<std::string> string(std::string_view attribute) const;
  std::optional<bool> flag(std::string_view attribute) const;
  std::optional<std::int64_t> integer(std::string_view attribute) const;
  std::optional<platform::AXRange> range(std::string_view attribute) const;
  // "AXChildren"; empty when it is not a list of elements.
  platform::AXElementList children() const;
  // "AXPosition" and "AXSize", both required.
  std::optional<Rect> frame() const;
  // Whether the attribute was asked for (whatever it held).
  bool has(std::string_view attribute) const;

 private:
  friend class AttributeReader;
  const std::optional<platform::AXValue>* find(std::string_view attribute) const;

  std::map<std::string, std::optional<platform::AXValue>, std::less<>> values_;
};

// Reads for one pass over one application (one context read, one form walk). Once the
// application has not answered in time, every further read of this pass is absent at
// once, so a frozen application costs one timeout and not one per attribute.
//
// Plain blocking calls: run a pass on whichever thread may wait for the application (never
// the main thread while a paste may be in flight). One object per pass and thread.
class AttributeReader {
 public:
  explicit AttributeReader(platform::Accessibility& accessibility);

  // Several attributes of the element in one request (much cheaper than one each).
  AttributeValues read(const platform::AXElement& element,
                       const std::vector<std::string_view>& attributes);
  // The subtree of the element's `up`-th ancestor down to `depth` levels, in a few requests
  // (see Accessibility::copySubtree): each element with its "AXRole", and "AXChildren"
  // above the deepest level. None where it cannot be read at once.
  struct SubtreeElement {
    platform::AXElement element;
    int depth = 0;
    std::optional<std::size_t> parent;
    AttributeValues values;
  };
  std::optional<std::vector<SubtreeElement>> readSubtree(const platform::AXElement& element, int up,
                                                         int depth);
  // Labels and texts beside a field are kept to this many characters, and "AXValue" is
  // asked for no more: a page may put megabytes there.
  static constexpr std::size_t mostTextCharacters = 500;

  // For each element the first of `attributes` that holds text (trimmed, not empty): one
  // request per attribute for the elements still without text. "AXValue" is read only up to
  // mostTextCharacters.
  std::vector<std::optional<std::string>> firstTexts(
      const std::vector<platform::AXElement>& elements,
      const std::vector<std::string_view>& attributes);
  // The same attributes of several elements in one request, in the elements' order.
  std::vector<AttributeValues> read(const std::vector<platform::AXElement>& elements,
                                    const std::vector<std::string_view>& attributes);

  // The attribute when it holds an element.
  std::optional<platform::AXElement> element(const platform::AXElement& element,
                                             std::string_view attribute);
  // The attribute when it holds text, trimmed of white space and line breaks, not empty.
  // Text that is not valid UTF-8 has the bad bytes replaced.
  std::optional<std::string> string(const platform::AXElement& element, std::string_view attribute);
  // "AXPosition" and "AXSize", both required; accessibility screen coordinates.
  std::optional<Rect> frame(const platform::AXElement& element);
  // "AXChildren"; empty when it is not a list of elements.
  platform::AXElementList children(const platform::AXElement& element);
  // The first element below `root` with this role (see Accessibility::findDescendant);
  // `searched` tells whether the search was made (none found means there is none).
  struct Search {
    std::optional<platform::AXElement> element;
    bool searched = false;
  };
  Search find(const platform::AXElement& root, std::string_view role, int mostVisited);
  // The first of: "AXTitle"; the "AXValue" of the "AXTitleUIElement", then its "AXTitle";
  // "AXDescription"; "AXHelp"; the text of one of the three siblings before the element.
  std::optional<std::string> label(const platform::AXElement& element);
  // The same, with what a request has already read of the element (its "AXTitle" when it
  // was asked for).
  std::optional<std::string> label(const platform::AXElement& element,
                                   const AttributeValues& known);

  // "AXSelectedTextRange".
  std::optional<platform::AXRange> selectedRange(const platform::AXElement& element);
  // A whole number ("AXNumberOfCharacters").
  std::optional<std::int64_t> integer(const platform::AXElement& element,
                                      std::string_view attribute);
  // "AXStringForRange", trimmed, not empty.
  std::optional<std::string> string(const platform::AXElement& element, platform::AXRange range);
  // The caret's rectangle ("AXBoundsForRange" of the selection): only with a height, at
  // least 1 point wide.
  std::optional<Rect> caretBounds(const platform::AXElement& element);

  // Whether the application failed to answer in time during this pass.
  bool gaveUp() const { return gaveUp_; }

  platform::Accessibility& accessibility() { return accessibility_; }

 private:
  std::optional<platform::AXValue> copy(const platform::AXElement& element,
                                        std::string_view attribute);
  std::optional<platform::AXValue> copy(const platform::AXElement& element,
                                        std::string_view attribute,
                                        const platform::AXValue& parameter);
  std::optional<platform::AXValue> kept(platform::AXResult result);
  std::optional<std::string> precedingSiblingText(const platform::AXElement& element);
  // "AXValue" of each element, at most mostTextCharacters of it, trimmed.
  std::vector<std::optional<std::string>> leadingValues(
      const std::vector<platform::AXElement>& elements);

  platform::Accessibility& accessibility_;
  bool gaveUp_ = false;
};

// Trimmed, with invalid UTF-8 replaced; none when nothing is left.
std::optional<std::string> trimmedText(std::string_view text);

}  // namespace textorra::app
