/*
 * Converts typed defaults values to tagged JSON objects and back. Encoding visits the variant and
 * recurses through lists; decoding reads the tag first, then accepts the content only when its
 * JSON kind fits that tag. Anything that does not fit is absent rather than converted, and one
 * unreadable element makes its whole list absent.
 */
#include "platform/system/linux/DefaultsJson.h"

#include <QByteArray>
#include <cmath>
#include <limits>

#include "core/json/JsonRead.h"
#include "core/text/Unicode.h"

namespace textorra::platform {

namespace {

using nlohmann::json;

// Joins lambdas into one visitor for std::visit. An exact parameter type wins overload resolution,
// so a bool reaches the bool lambda although it would also convert to an integer or a double.
template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

// JSON has no non-finite numbers; they are written as these words.
json encodeNumber(double number) {
  if (std::isnan(number)) {
    return "NaN";
  }
  if (std::isinf(number)) {
    return number > 0 ? "Infinity" : "-Infinity";
  }
  return number;
}

// Any JSON number will do here, integers included, so a double stored as 2 reads back as 2.0.
// Strings other than the three words are absent.
std::optional<double> decodeNumber(const json& value) {
  if (value.is_number()) {
    return value.get<double>();
  }
  if (value == "NaN") {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (value == "Infinity") {
    return std::numeric_limits<double>::infinity();
  }
  if (value == "-Infinity") {
    return -std::numeric_limits<double>::infinity();
  }
  return std::nullopt;
}

json tagged(std::string_view type, json value) {
  return json{{"type", type}, {"value", std::move(value)}};
}

std::optional<DefaultsValue> decodeValue(const json& value, std::size_t listsAround);

// `listsAround` counts the lists that hold this value.
std::optional<DefaultsValue> decodeTagged(const std::string& type, const json& value,
                                          std::size_t listsAround) {
  if (type == "bool" && value.is_boolean()) {
    return DefaultsValue{value.get<bool>()};
  }
  if (type == "integer" && value.is_number_integer()) {
    // The JSON library can hold non-negative integers as unsigned 64-bit. 9223372036854775808 is
    // one above the signed maximum and would come out negative from the conversion below, so it is
    // refused.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return DefaultsValue{value.get<std::int64_t>()};
  }
  if (type == "double") {
    if (const auto number = decodeNumber(value)) {
      return DefaultsValue{*number};
    }
    return std::nullopt;
  }
  if (type == "text" && value.is_string()) {
    auto text = value.get<std::string>();
    return DefaultsValue{std::move(text)};
  }
  if (type == "data" && value.is_string()) {
    // Without the abort option Qt skips invalid characters and returns other bytes than were
    // stored, with no sign of it.
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get<std::string>()),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
      return std::nullopt;
    }
    return DefaultsValue{DefaultsData{decoded.decoded.toStdString()}};
  }
  if (type == "date") {
    if (const auto number = decodeNumber(value)) {
      return DefaultsValue{DefaultsDate{*number}};
    }
    return std::nullopt;
  }
  if (type == "list" && value.is_array()) {
    // Checked before the elements are read, which bounds the recursion. The outermost list sees 0
    // and the 64th sees 63, so both pass; a 65th sees 64 and makes the whole value absent.
    if (listsAround >= kDeepestListNesting) {
      return std::nullopt;
    }
    DefaultsValue::List list;
    list.reserve(value.size());
    for (const auto& element : value) {
      auto decoded = decodeValue(element, listsAround + 1);
      if (!decoded) {
        return std::nullopt;
      }
      list.push_back(std::move(*decoded));
    }
    return DefaultsValue{std::move(list)};
  }
  return std::nullopt;
}

std::optional<DefaultsValue> decodeValue(const json& value, std::size_t listsAround) {
  const textorra::json::ObjectReader reader(value, "");
  const auto type = reader.string("type");
  const json* content = reader.find("value");
  // Both members are required; a bare 2 without its tag is no value.
  if (!type.present() || content == nullptr) {
    return std::nullopt;
  }
  return decodeTagged(*type.value, *content, listsAround);
}

}  // namespace

json encodeDefaultsValue(const DefaultsValue& value) {
  return std::visit(
      Overloaded{
          [](bool flag) { return tagged("bool", flag); },
          [](std::int64_t integer) { return tagged("integer", integer); },
          [](double number) { return tagged("double", encodeNumber(number)); },
          [](const std::string& text) { return tagged("text", text::decodeUtf8Lossy(text)); },
          [](const DefaultsData& data) {
            // JSON strings must be UTF-8 and these bytes may be anything, hence base64.
            return tagged("data", QByteArray::fromStdString(data.bytes).toBase64().toStdString());
          },
          [](const DefaultsDate& date) {
            return tagged("date", encodeNumber(date.secondsSinceReferenceDate));
          },
          [](const DefaultsValue::List& list) {
            // Starting from an explicit array makes an empty list encode as []. A default json is
            // null, which the decoder would refuse as a list.
            json elements = json::array();
            for (const auto& element : list) {
              elements.push_back(encodeDefaultsValue(element));
            }
            return tagged("list", std::move(elements));
          },
      },
      value.value);
}

std::optional<DefaultsValue> decodeDefaultsValue(const json& value) {
  return decodeValue(value, 0);
}

// Recurses through lists to reach nested texts. Data is a type of its own and stays untouched,
// since base64 keeps its bytes exactly.
DefaultsValue withValidText(DefaultsValue value) {
  if (auto* text = std::get_if<std::string>(&value.value)) {
    if (!text::isValidUtf8(*text)) {
      *text = text::decodeUtf8Lossy(*text);
    }
  } else if (auto* list = std::get_if<DefaultsValue::List>(&value.value)) {
    for (auto& element : *list) {
      element = withValidText(std::move(element));
    }
  }
  return value;
}

}  // namespace textorra::platform
