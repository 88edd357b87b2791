/*
 * Turns the answers of another application's accessibility elements into plain optionals and
 * lists. Single reads go through copy, batched ones through read, readSubtree, leadingValues and
 * find, and their results pass through kept, which drops errors and sets gaveUp_ after a timeout.
 * Each of these methods tests gaveUp_ before it sends a request, so a walk in progress runs on to
 * its end with empty results. The free helpers stringOf, elementOf, childrenOf and frameOf
 * interpret values for both AttributeValues and AttributeReader, which keeps batched and single
 * reads in agreement.
 */
#include "app/context/AttributeReader.h"

#include <algorithm>
#include <array>

#include "core/text/Unicode.h"

namespace textorra::app {

namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using platform::valueAs;

// Bounds the cost of the last resort for a label: each sibling takes one request for its role and
// up to three for its text, so at most twelve.
constexpr std::size_t kSiblingsLookedAt = 3;

}  // namespace

// The comparison is exact and case-sensitive; a role outside the list, an empty one included,
// counts as not editable.
bool isEditableRole(std::string_view role) {
  static constexpr std::array<std::string_view, 4> kEditable{"AXTextField", "AXTextArea",
                                                             "AXComboBox", "AXSecureTextField"};
  return std::find(kEditable.begin(), kEditable.end(), role) != kEditable.end();
}

std::optional<std::string> trimmedText(std::string_view text) {
  // Declared outside the branch because `text`, and later `trimmed`, may view it until the result
  // is copied out.
  std::string checked;
  if (!text::isValidUtf8(text)) {
    checked = text::decodeUtf8Lossy(text);
    text = checked;
  }
  const std::string_view trimmed = text::trimWhitespace(text);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  return std::string(trimmed);
}

namespace {

std::optional<std::string> stringOf(const std::optional<AXValue>& value) {
  const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
  return text ? trimmedText(*text) : std::nullopt;
}

// A null element counts as absent too, so callers need not test for one before using it in a
// further request.
std::optional<AXElement> elementOf(const std::optional<AXValue>& value) {
  auto found = value ? valueAs<AXElement>(*value) : std::nullopt;
  if (found && found->isNull()) {
    return std::nullopt;
  }
  return found;
}

// A missing value and one of another type both become an empty list, so callers cannot tell them
// from an element without children.
platform::AXElementList childrenOf(std::optional<AXValue> value) {
  auto list = value ? valueAs<platform::AXElementList>(*value) : std::nullopt;
  return list ? std::move(*list) : platform::AXElementList{};
}

std::optional<Rect> frameOf(const std::optional<AXValue>& position,
                            const std::optional<AXValue>& size) {
  const auto origin = position ? valueAs<platform::AXPoint>(*position) : std::nullopt;
  const auto extent = size ? valueAs<platform::AXSize>(*size) : std::nullopt;
  if (!origin || !extent) {
    return std::nullopt;
  }
  return Rect{origin->x, origin->y, extent->width, extent->height};
}

}  // namespace

// Two levels of absence: a null pointer means the attribute was not asked for, a pointer to an
// empty optional means it was asked for but gave no value. The pointer leads into values_ and
// lives no longer than this object.
const std::optional<AXValue>* AttributeValues::find(std::string_view attribute) const {
  const auto found = values_.find(attribute);
  return found == values_.end() ? nullptr : &found->second;
}

bool AttributeValues::has(std::string_view attribute) const {
  return find(attribute) != nullptr;
}

std::optional<AXElement> AttributeValues::element(std::string_view attribute) const {
  const auto* value = find(attribute);
  return value ? elementOf(*value) : std::nullopt;
}

std::optional<std::string> AttributeValues::string(std::string_view attribute) const {
  const auto* value = find(attribute);
  return value ? stringOf(*value) : std::nullopt;
}

std::optional<bool> AttributeValues::flag(std::string_view attribute) const {
  const auto* value = find(attribute);
  // The first test is for the pointer, the second for the optional behind it; only then may the
  // value be dereferenced twice.
  return value && *value ? valueAs<bool>(**value) : std::nullopt;
}

std::optional<std::int64_t> AttributeValues::integer(std::string_view attribute) const {
  const auto* value = find(attribute);
  return value && *value ? platform::integerValue(**value) : std::nullopt;
}

std::optional<platform::AXRange> AttributeValues::range(std::string_view attribute) const {
  const auto* value = find(attribute);
  return value && *value ? valueAs<platform::AXRange>(**value) : std::nullopt;
}

platform::AXElementList AttributeValues::children() const {
  const auto* value = find("AXChildren");
  return value ? childrenOf(*value) : platform::AXElementList{};
}

std::optional<Rect> AttributeValues::frame() const {
  const auto* position = find("AXPosition");
  const auto* size = find("AXSize");
  return position && size ? frameOf(*position, *size) : std::nullopt;
}

AttributeReader::AttributeReader(platform::Accessibility& accessibility)
    : accessibility_(accessibility) {}

// Only cannotComplete ends the pass. Any other error, such as noValue, makes just this one value
// absent and leaves later reads running.
std::optional<AXValue> AttributeReader::kept(platform::AXResult result) {
  if (result.error == AXError::cannotComplete) {
    gaveUp_ = true;
  }
  if (!result.ok()) {
    return std::nullopt;
  }
  return std::move(result.value);
}

std::optional<AXValue> AttributeReader::copy(const AXElement& element, std::string_view attribute) {
  if (gaveUp_) {
    return std::nullopt;
  }
  return kept(accessibility_.copyAttribute(element, attribute));
}

std::optional<AXValue> AttributeReader::copy(const AXElement& element, std::string_view attribute,
                                             const AXValue& parameter) {
  if (gaveUp_) {
    return std::nullopt;
  }
  return kept(accessibility_.copyParameterizedAttribute(element, attribute, parameter));
}

AttributeValues AttributeReader::read(const AXElement& element,
                                      const std::vector<std::string_view>& attributes) {
  // front() exists even after the reader gave up, because the batched overload returns one entry
  // per element whatever the reply.
  return std::move(read(std::vector<AXElement>{element}, attributes).front());
}

// Each element gets an entry for each attribute, even if no request was sent or the reply is too
// short. Two elements and three attributes with an empty reply give two maps of three empty
// optionals, and has() is still true for all six.
std::vector<AttributeValues> AttributeReader::read(
    const std::vector<AXElement>& elements, const std::vector<std::string_view>& attributes) {
  std::vector<AttributeValues> values(elements.size());
  std::vector<std::vector<platform::AXResult>> results;
  if (!gaveUp_ && !elements.empty()) {
    results = accessibility_.copyAttributes(elements, attributes);
  }
  for (std::size_t e = 0; e < elements.size(); ++e) {
    for (std::size_t a = 0; a < attributes.size(); ++a) {
      std::optional<AXValue> value;
      if (e < results.size() && a < results[e].size()) {
        // A timeout in one slot sets gaveUp_, but the remaining slots of this reply have already
        // arrived and are still stored.
        value = kept(std::move(results[e][a]));
      }
      values[e].values_.emplace(attributes[a], std::move(value));
    }
  }
  return values;
}

// Keeps the nodes' order, so the parent indices of the nodes stay valid as indices into the
// returned vector. One index out of range rejects the whole subtree rather than returning part of
// it.
std::optional<std::vector<AttributeReader::SubtreeElement>> AttributeReader::readSubtree(
    const AXElement& element, int up, int depth) {
  if (gaveUp_) {
    return std::nullopt;
  }
  auto nodes = accessibility_.copySubtree(element, up, depth);
  if (!nodes) {
    return std::nullopt;
  }
  std::vector<SubtreeElement> elements;
  elements.reserve(nodes->size());
  for (platform::AXTreeNode& node : *nodes) {
    if (node.parent && *node.parent >= nodes->size()) {
      return std::nullopt;
    }
    // The element is copied, not moved: a child list may refer to any node by index, including one
    // this loop has already passed.
    SubtreeElement read{node.element, node.depth, node.parent, {}};
    read.values.values_.emplace("AXRole", kept(std::move(node.role)));
    // Without a child list the key is left out, so has("AXChildren") is false; a node known to
    // have no children gets an empty list instead.
    if (node.children) {
      platform::AXElementList children;
      children.reserve(node.children->size());
      for (const std::size_t child : *node.children) {
        if (child >= nodes->size()) {
          return std::nullopt;
        }
        children.push_back((*nodes)[child].element);
      }
      read.values.values_.emplace("AXChildren", AXValue(std::move(children)));
    }
    elements.push_back(std::move(read));
  }
  return elements;
}

std::vector<std::optional<std::string>> AttributeReader::firstTexts(
    const std::vector<AXElement>& elements, const std::vector<std::string_view>& attributes) {
  std::vector<std::optional<std::string>> texts(elements.size());
  for (const std::string_view attribute : attributes) {
    // `missing` holds the original positions of the elements in `asked`. If only the second of
    // three elements has text, `missing` is {0, 2}, and the second answer goes to texts[2].
    std::vector<std::size_t> missing;
    std::vector<AXElement> asked;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!texts[i]) {
        missing.push_back(i);
        asked.push_back(elements[i]);
      }
    }
    if (asked.empty()) {
      break;
    }
    // AXValue takes its own path because only leadingValues limits how much text is requested.
    if (attribute == "AXValue") {
      std::vector<std::optional<std::string>> values = leadingValues(asked);
      for (std::size_t i = 0; i < missing.size(); ++i) {
        texts[missing[i]] = std::move(values[i]);
      }
      continue;
    }
    const std::vector<AttributeValues> read = this->read(asked, {attribute});
    for (std::size_t i = 0; i < missing.size(); ++i) {
      texts[missing[i]] = read[i].string(attribute);
    }
  }
  return texts;
}

// The limit applies to the request, before trimming, so a value that starts with 500 spaces counts
// as having no text.
std::vector<std::optional<std::string>> AttributeReader::leadingValues(
    const std::vector<AXElement>& elements) {
  std::vector<std::optional<std::string>> texts(elements.size());
  if (gaveUp_ || elements.empty()) {
    return texts;
  }
  std::vector<platform::AXResult> read =
      accessibility_.copyLeadingValues(elements, mostTextCharacters);
  for (std::size_t i = 0; i < elements.size() && i < read.size(); ++i) {
    texts[i] = stringOf(kept(std::move(read[i])));
  }
  return texts;
}

std::optional<AXElement> AttributeReader::element(const AXElement& element,
                                                  std::string_view attribute) {
  return elementOf(copy(element, attribute));
}

std::optional<std::string> AttributeReader::string(const AXElement& element,
                                                   std::string_view attribute) {
  return stringOf(copy(element, attribute));
}

std::optional<Rect> AttributeReader::frame(const AXElement& element) {
  return read(element, {"AXPosition", "AXSize"}).frame();
}

platform::AXElementList AttributeReader::children(const AXElement& element) {
  return childrenOf(copy(element, "AXChildren"));
}

AttributeReader::Search AttributeReader::find(const AXElement& root, std::string_view role,
                                              int mostVisited) {
  if (gaveUp_) {
    return {};
  }
  platform::AXResult result = accessibility_.findDescendant(root, role, mostVisited);
  // noValue is a completed search that found nothing; other errors leave the question open. This
  // must be worked out before `result` is moved into kept.
  const bool searched = result.ok() || result.error == AXError::noValue;
  return {elementOf(kept(std::move(result))), searched};
}

std::optional<std::string> AttributeReader::label(const AXElement& element) {
  // Asking for the title here makes has("AXTitle") true below, so an empty title is not requested
  // a second time.
  return label(element, read(element, {"AXTitle"}));
}

std::optional<std::string> AttributeReader::label(const AXElement& element,
                                                  const AttributeValues& known) {
  if (auto title = known.has("AXTitle") ? known.string("AXTitle") : string(element, "AXTitle")) {
    return title;
  }
  // These three are requested together, and only when there is no title. A title element without
  // text falls through to the description.
  const AttributeValues more = read(element, {"AXTitleUIElement", "AXDescription", "AXHelp"});
  if (const auto titleElement = more.element("AXTitleUIElement")) {
    if (auto text = std::move(firstTexts({*titleElement}, {"AXValue", "AXTitle"}).front())) {
      return text;
    }
  }
  if (auto description = more.string("AXDescription")) {
    return description;
  }
  if (auto help = more.string("AXHelp")) {
    return help;
  }
  return precedingSiblingText(element);
}

// Finds the element among its parent's children and walks backwards, so the nearest sibling with
// text wins.
std::optional<std::string> AttributeReader::precedingSiblingText(const AXElement& element) {
  const auto parent = this->element(element, "AXParent");
  if (!parent) {
    return std::nullopt;
  }
  const auto siblings = children(*parent);
  const auto self = std::find(siblings.begin(), siblings.end(), element);
  // A parent that does not list the element gives no position to count back from.
  if (self == siblings.end()) {
    return std::nullopt;
  }
  const auto before = static_cast<std::size_t>(self - siblings.begin());
  // The smaller bound keeps the index from going below zero: with one sibling before the element
  // only that one is tried, with five the indices 4, 3 and 2.
  for (std::size_t step = 1; step <= std::min(before, kSiblingsLookedAt); ++step) {
    const AXElement& sibling = siblings[before - step];
    // The role first: a field's text is never asked for.
    if (const auto role = string(sibling, "AXRole"); role && isEditableRole(*role)) {
      // A skipped field still uses up one of the steps.
      continue;
    }
    if (auto text =
            std::move(firstTexts({sibling}, {"AXValue", "AXTitle", "AXDescription"}).front())) {
      return text;
    }
  }
  return std::nullopt;
}

std::optional<platform::AXRange> AttributeReader::selectedRange(const AXElement& element) {
  const auto value = copy(element, "AXSelectedTextRange");
  return value ? valueAs<platform::AXRange>(*value) : std::nullopt;
}

std::optional<std::int64_t> AttributeReader::integer(const AXElement& element,
                                                     std::string_view attribute) {
  const auto value = copy(element, attribute);
  return value ? platform::integerValue(*value) : std::nullopt;
}

// The length of the range is passed on as given; mostTextCharacters does not apply here, so the
// caller decides how much text is requested.
std::optional<std::string> AttributeReader::string(const AXElement& element,
                                                   platform::AXRange range) {
  const auto value = copy(element, "AXStringForRange", AXValue(range));
  const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
  return text ? trimmedText(*text) : std::nullopt;
}

// Takes two requests, since the bounds are asked for the range that the first one returns.
std::optional<Rect> AttributeReader::caretBounds(const AXElement& element) {
  const auto selection = selectedRange(element);
  if (!selection) {
    return std::nullopt;
  }
  const auto value = copy(element, "AXBoundsForRange", AXValue(*selection));
  const auto bounds = value ? valueAs<platform::AXRect>(*value) : std::nullopt;
  // Written as a negated comparison so that a NaN height is rejected along with zero and negative
  // ones.
  if (!bounds || !(bounds->height > 0)) {
    return std::nullopt;
  }
  // A rectangle 0 wide and 16 high becomes 1 by 16, while a wider one keeps its width.
  return Rect{bounds->x, bounds->y, std::max(bounds->width, 1.0), bounds->height};
}

}  // namespace textorra::app
