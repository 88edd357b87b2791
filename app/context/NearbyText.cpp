#include "app/context/NearbyText.h"

#include <algorithm>
#include <set>

#include "core/matching/InsertionContext.h"
#include "core/text/Unicode.h"

namespace textorra::app {

namespace {

using platform::AXElement;

constexpr std::string_view kSeparator = " · ";

// What every element visited is asked for, and what a static text is asked for besides.
const std::vector<std::string_view> kElementAttributes{"AXRole", "AXChildren"};
const std::vector<std::string_view> kTextAttributes{"AXValue", "AXTitle", "AXDescription"};
// An ancestor is asked for its parent too: the next ancestor.
const std::vector<std::string_view> kAncestorAttributes{"AXRole", "AXChildren", "AXParent"};
// The children of the deepest level walked are never visited.
const std::vector<std::string_view> kDeepestAttributes{"AXRole"};

bool isTextRole(const std::optional<std::string>& role) {
  return role == "AXStaticText" || role == "AXHeading";
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) {
      text += kSeparator;
    }
    text += part;
  }
  return text;
}

// Byte offset of the code point `index` of `utf8` (its size when there are fewer).
std::size_t offsetOfCodePoint(std::string_view utf8, std::int64_t index) {
  std::size_t at = 0;
  for (std::int64_t seen = 0; at < utf8.size() && seen < index; ++seen) {
    ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) {
      ++at;
    }
  }
  return at;
}

std::int64_t codePointCount(std::string_view utf8) {
  return static_cast<std::int64_t>(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

}  // namespace

NearbyText::NearbyText(AttributeReader& reader, const Clock& clock, double started)
    : reader_(reader), clock_(clock), started_(started) {}

bool NearbyText::timeIsUp() const {
  return clock_.now() - started_ >= budgetSeconds;
}

bool NearbyText::overBudget() const {
  // What one listing begun within the budget has read is kept whatever it took: walking it
  // asks nothing more.
  return !fromListing_ && timeIsUp();
}

bool NearbyText::mayAsk() const {
  return !timeIsUp();
}

std::optional<std::string> NearbyText::around(const AXElement& focused) {
  if (auto own = fieldTextAroundCursor(focused)) {
    parts_.push_back(std::move(*own));
  }
  const bool allReadAhead = readAncestorsAhead();
  fromListing_ = allReadAhead;
  AXElement current = focused;
  for (int step = 0; step < mostAncestors; ++step) {
    if (overBudget()) {
      break;
    }
    const auto parent = step == 0 && focusedParent_ ? focusedParent_ : parentOf(current);
    if (!parent) {
      break;
    }
    if (!allReadAhead) {
      readAhead(*parent, step + 1 < mostAncestors);
    }
    Counts counts{};
    collectTexts(*parent, 0, counts);
    previous_ = parent;
    previousCounts_ = counts;
    current = *parent;
    if (text::graphemeCount(joined(parts_)) >= InsertionContext::nearbyTextLimit) {
      break;
    }
  }
  // Ancestors contain one another, so the same text is met more than once.
  std::set<std::string_view> seen;
  std::vector<std::string> distinct;
  for (const auto& part : parts_) {
    if (seen.insert(part).second) {
      distinct.push_back(part);
    }
  }
  const std::string text = joined(distinct);
  if (text.empty()) {
    return std::nullopt;
  }
  return std::string(text::firstGraphemes(text, InsertionContext::nearbyTextLimit));
}

bool NearbyText::mayVisit(int depth) const {
  return depth <= deepestLevel && visited_ < mostVisited && !overBudget();
}

void NearbyText::collectTexts(const AXElement& element, int depth, Counts& counts) {
  if (!mayVisit(depth)) {
    return;
  }
  if (previous_ && element == *previous_) {
    // Walked already, one level deeper than it would be now, so every text it could give
    // is collected. It is not asked again, but counted as if it were: the limit of visited
    // elements stays where it would be.
    for (int old = 0; old + depth <= deepestLevel; ++old) {
      const int skipped = previousCounts_[static_cast<std::size_t>(old)];
      visited_ += skipped;
      counts[static_cast<std::size_t>(old + depth)] += skipped;
    }
    return;
  }
  const ReadAhead* known = readAheadOf(element);
  if (known != nullptr) {
    collectRead(element, known->values, known->text ? &*known->text : nullptr, depth, counts);
    return;
  }
  if (mayAsk()) {
    collectRead(element, reader_.read(element, kElementAttributes), nullptr, depth, counts);
  }
}

void NearbyText::readAhead(const AXElement& root, bool withParent) {
  readAhead_.clear();
  std::vector<AXElement> level{root};
  int room = mostVisited - visited_;
  for (int depth = 0; depth <= deepestLevel && !level.empty() && room > 0 && !overBudget();
       ++depth) {
    if (static_cast<int>(level.size()) > room) {
      level.resize(static_cast<std::size_t>(room));
    }
    room -= static_cast<int>(level.size());
    const auto& attributes = depth == deepestLevel      ? kDeepestAttributes
                             : depth == 0 && withParent ? kAncestorAttributes
                                                        : kElementAttributes;
    std::vector<AttributeValues> values = reader_.read(level, attributes);
    std::vector<AXElement> next;
    std::vector<AXElement> texted;
    std::vector<std::size_t> textedAt;
    for (std::size_t i = 0; i < level.size(); ++i) {
      if (isTextRole(values[i].string("AXRole"))) {
        texted.push_back(level[i]);
        textedAt.push_back(readAhead_.size());
      }
      if (depth < deepestLevel) {
        for (const AXElement& child : values[i].children()) {
          if (!(previous_ && child == *previous_)) {
            next.push_back(child);
          }
        }
      }
      readAhead_.push_back({level[i], std::move(values[i]), std::nullopt});
    }
    std::vector<std::optional<std::string>> texts = reader_.firstTexts(texted, kTextAttributes);
    for (std::size_t t = 0; t < texts.size(); ++t) {
      readAhead_[textedAt[t]].text = std::move(texts[t]);
    }
    level = std::move(next);
  }
}

bool NearbyText::readAncestorsAhead() {
  if (!focusedParent_ || overBudget()) {
    return false;
  }
  // The outermost ancestor's subtree holds every other's: read once, deep enough for the
  // innermost one's walk.
  const int up = mostAncestors - 1;
  auto subtree = reader_.readSubtree(*focusedParent_, up, deepestLevel + up);
  if (!subtree) {
    return false;
  }
  const auto innermost = std::find_if(subtree->begin(), subtree->end(), [&](const auto& known) {
    return known.element == *focusedParent_;
  });
  if (innermost == subtree->end()) {
    return false;
  }
  for (std::optional<std::size_t> at = static_cast<std::size_t>(innermost - subtree->begin()); at;
       at = (*subtree)[*at].parent) {
    ancestors_.push_back((*subtree)[*at].element);
  }
  // Fewer ancestors than asked for: the outermost has none.
  ancestorsEnd_ = static_cast<int>(ancestors_.size()) <= up;
  // Texts are asked only of the static texts and headings that a walk may reach: at most
  // `deepestLevel` below an ancestor it lies in. The list is in document order.
  struct Inside {
    int depth;
    int reach;
  };
  std::vector<Inside> inside;
  std::vector<AXElement> texted;
  std::vector<std::size_t> textedAt;
  for (auto& known : *subtree) {
    while (!inside.empty() && known.depth <= inside.back().depth) {
      inside.pop_back();
    }
    const auto ancestor = std::find(ancestors_.begin(), ancestors_.end(), known.element);
    if (ancestor != ancestors_.end()) {
      inside.push_back({known.depth, known.depth + deepestLevel});
    }
    const int reach = std::max(deepestLevel, inside.empty() ? 0 : inside.back().reach);
    if (known.depth <= reach && isTextRole(known.values.string("AXRole"))) {
      texted.push_back(known.element);
      textedAt.push_back(readAhead_.size());
    }
    readAhead_.push_back({std::move(known.element), std::move(known.values), std::nullopt});
  }
  std::vector<std::optional<std::string>> texts = reader_.firstTexts(texted, kTextAttributes);
  for (std::size_t t = 0; t < texts.size(); ++t) {
    readAhead_[textedAt[t]].text = std::move(texts[t]);
  }
  return true;
}

const NearbyText::ReadAhead* NearbyText::readAheadOf(const AXElement& element) const {
  const auto found = std::find_if(readAhead_.begin(), readAhead_.end(),
                                  [&](const ReadAhead& known) { return known.element == element; });
  return found == readAhead_.end() ? nullptr : &*found;
}

std::optional<AXElement> NearbyText::parentOf(const AXElement& element) {
  const auto ancestor = std::find(ancestors_.begin(), ancestors_.end(), element);
  if (ancestor != ancestors_.end()) {
    if (ancestor + 1 != ancestors_.end()) {
      return *(ancestor + 1);
    }
    if (ancestorsEnd_) {
      return std::nullopt;
    }
  }
  const ReadAhead* known = readAheadOf(element);
  if (known != nullptr && known->values.has("AXParent")) {
    return known->values.element("AXParent");
  }
  if (!mayAsk()) {
    return std::nullopt;
  }
  return reader_.element(element, "AXParent");
}

std::vector<AttributeValues> NearbyText::valuesOf(const std::vector<AXElement>& elements) {
  std::vector<AttributeValues> values(elements.size());
  std::vector<AXElement> missing;
  std::vector<std::size_t> missingAt;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (const ReadAhead* known = readAheadOf(elements[i])) {
      values[i] = known->values;
    } else {
      missing.push_back(elements[i]);
      missingAt.push_back(i);
    }
  }
  if (!mayAsk()) {
    return values;
  }
  std::vector<AttributeValues> read = reader_.read(missing, kElementAttributes);
  for (std::size_t m = 0; m < read.size(); ++m) {
    values[missingAt[m]] = std::move(read[m]);
  }
  return values;
}

std::vector<std::optional<std::string>> NearbyText::textsOf(
    const std::vector<AXElement>& elements) {
  std::vector<std::optional<std::string>> texts(elements.size());
  std::vector<AXElement> missing;
  std::vector<std::size_t> missingAt;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ReadAhead* known = readAheadOf(elements[i]);
    if (known != nullptr && known->text) {
      texts[i] = *known->text;
    } else {
      missing.push_back(elements[i]);
      missingAt.push_back(i);
    }
  }
  if (!mayAsk()) {
    return texts;
  }
  std::vector<std::optional<std::string>> read = reader_.firstTexts(missing, kTextAttributes);
  for (std::size_t m = 0; m < read.size(); ++m) {
    texts[missingAt[m]] = std::move(read[m]);
  }
  return texts;
}

void NearbyText::collectRead(const AXElement& element, const AttributeValues& values,
                             const std::optional<std::string>* text, int depth, Counts& counts) {
  ++visited_;
  ++counts[static_cast<std::size_t>(depth)];
  if (isTextRole(values.string("AXRole"))) {
    // Only static texts and headings are asked for their texts, never a field.
    auto own = text != nullptr ? *text : std::move(textsOf({element}).front());
    if (own) {
      parts_.push_back(std::move(*own));
    }
  }
  const platform::AXElementList children = values.children();
  if (children.empty() || !mayVisit(depth + 1)) {
    return;
  }
  // The children that may still be visited, read together; then the texts of those that
  // hold text, together again.
  std::vector<AXElement> toRead;
  for (const AXElement& child : children) {
    if (static_cast<int>(toRead.size()) >= mostVisited - visited_) {
      break;
    }
    if (!(previous_ && child == *previous_)) {
      toRead.push_back(child);
    }
  }
  const std::vector<AttributeValues> read = valuesOf(toRead);
  std::vector<AXElement> texted;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (isTextRole(read[i].string("AXRole"))) {
      texted.push_back(toRead[i]);
    }
  }
  const std::vector<std::optional<std::string>> textsRead = textsOf(texted);
  std::size_t next = 0;
  std::size_t nextText = 0;
  for (const AXElement& child : children) {
    if (previous_ && child == *previous_) {
      collectTexts(child, depth + 1, counts);
      continue;
    }
    if (next >= read.size() || !mayVisit(depth + 1)) {
      return;
    }
    const AttributeValues& childValues = read[next++];
    const std::optional<std::string>* childTexts = nullptr;
    if (isTextRole(childValues.string("AXRole")) && nextText < textsRead.size()) {
      childTexts = &textsRead[nextText++];
    }
    collectRead(child, childValues, childTexts, depth + 1, counts);
  }
}

std::optional<std::string> NearbyText::fieldTextAroundCursor(const AXElement& field) {
  // The parent comes along for the walk over the ancestors that follows.
  const AttributeValues cursor =
      reader_.read(field, {"AXSelectedTextRange", "AXNumberOfCharacters", "AXParent"});
  focusedParent_ = cursor.element("AXParent");
  const auto selection = cursor.range("AXSelectedTextRange");
  if (const auto count = cursor.integer("AXNumberOfCharacters")) {
    std::optional<std::string> windowText;
    if (selection) {
      // The offsets come from another application: clamp them before any arithmetic, so
      // a "no selection" value near the largest integer cannot overflow.
      const std::int64_t length = std::max<std::int64_t>(*count, 0);
      const std::int64_t caret = std::clamp<std::int64_t>(selection->location, 0, length);
      const std::int64_t start = caret - std::min(caret, aroundCaret);
      const std::int64_t end = caret + std::min(length - caret, aroundCaret);
      if (end > start) {
        windowText = reader_.string(field, platform::AXRange{start, end - start});
      }
    }
    if (windowText) {
      return windowText;
    }
    if (*count > largeField) {
      return std::nullopt;
    }
  }
  const auto value = reader_.string(field, "AXValue");
  if (!value) {
    return std::nullopt;
  }
  const std::int64_t length = codePointCount(*value);
  if (selection && selection->location >= 0 && selection->location <= length) {
    const std::int64_t caret = selection->location;
    const std::size_t from = offsetOfCodePoint(*value, caret - std::min(caret, aroundCaret));
    const std::size_t to = offsetOfCodePoint(*value, caret + std::min(length - caret, aroundCaret));
    return value->substr(from, to - from);
  }
  return std::string(text::lastGraphemes(*value, InsertionContext::nearbyTextLimit));
}

}  // namespace textorra::app
