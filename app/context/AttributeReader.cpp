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

// Roles of fields that take typed text: a field is never another field's label.
bool isEditableRole(std::string_view role) {
  static constexpr std::array<std::string_view, 4> kEditable{"AXTextField", "AXTextArea",
                                                             "AXComboBox", "AXSecureTextField"};
  return std::find(kEditable.begin(), kEditable.end(), role) != kEditable.end();
}

constexpr std::size_t kSiblingsLookedAt = 3;

}  // namespace

std::optional<std::string> trimmedText(std::string_view text) {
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

AttributeReader::AttributeReader(platform::Accessibility& accessibility)
    : accessibility_(accessibility) {}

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

std::optional<AXElement> AttributeReader::element(const AXElement& element,
                                                  std::string_view attribute) {
  const auto value = copy(element, attribute);
  auto found = value ? valueAs<AXElement>(*value) : std::nullopt;
  if (found && found->isNull()) {
    return std::nullopt;
  }
  return found;
}

std::optional<std::string> AttributeReader::string(const AXElement& element,
                                                   std::string_view attribute) {
  const auto value = copy(element, attribute);
  const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
  return text ? trimmedText(*text) : std::nullopt;
}

std::optional<Rect> AttributeReader::frame(const AXElement& element) {
  const auto position = copy(element, "AXPosition");
  const auto origin = position ? valueAs<platform::AXPoint>(*position) : std::nullopt;
  if (!origin) {
    return std::nullopt;
  }
  const auto size = copy(element, "AXSize");
  const auto extent = size ? valueAs<platform::AXSize>(*size) : std::nullopt;
  if (!extent) {
    return std::nullopt;
  }
  return Rect{origin->x, origin->y, extent->width, extent->height};
}

platform::AXElementList AttributeReader::children(const AXElement& element) {
  const auto value = copy(element, "AXChildren");
  auto list = value ? valueAs<platform::AXElementList>(*value) : std::nullopt;
  return list ? std::move(*list) : platform::AXElementList{};
}

std::optional<std::string> AttributeReader::label(const AXElement& element) {
  if (auto title = string(element, "AXTitle")) {
    return title;
  }
  if (const auto titleElement = this->element(element, "AXTitleUIElement")) {
    if (auto text = string(*titleElement, "AXValue")) {
      return text;
    }
    if (auto text = string(*titleElement, "AXTitle")) {
      return text;
    }
  }
  if (auto description = string(element, "AXDescription")) {
    return description;
  }
  if (auto help = string(element, "AXHelp")) {
    return help;
  }
  return precedingSiblingText(element);
}

std::optional<std::string> AttributeReader::precedingSiblingText(const AXElement& element) {
  const auto parent = this->element(element, "AXParent");
  if (!parent) {
    return std::nullopt;
  }
  const auto siblings = children(*parent);
  const auto self = std::find(siblings.begin(), siblings.end(), element);
  if (self == siblings.end()) {
    return std::nullopt;
  }
  const auto before = static_cast<std::size_t>(self - siblings.begin());
  for (std::size_t step = 1; step <= std::min(before, kSiblingsLookedAt); ++step) {
    const AXElement& sibling = siblings[before - step];
    if (const auto role = string(sibling, "AXRole"); role && isEditableRole(*role)) {
      continue;
    }
    for (const char* attribute : {"AXValue", "AXTitle", "AXDescription"}) {
      if (auto text = string(sibling, attribute)) {
        return text;
      }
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

std::optional<std::string> AttributeReader::string(const AXElement& element,
                                                   platform::AXRange range) {
  const auto value = copy(element, "AXStringForRange", AXValue(range));
  const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
  return text ? trimmedText(*text) : std::nullopt;
}

std::optional<Rect> AttributeReader::caretBounds(const AXElement& element) {
  const auto selection = selectedRange(element);
  if (!selection) {
    return std::nullopt;
  }
  const auto value = copy(element, "AXBoundsForRange", AXValue(*selection));
  const auto bounds = value ? valueAs<platform::AXRect>(*value) : std::nullopt;
  if (!bounds || !(bounds->height > 0)) {
    return std::nullopt;
  }
  return Rect{bounds->x, bounds->y, std::max(bounds->width, 1.0), bounds->height};
}

}  // namespace textorra::app
