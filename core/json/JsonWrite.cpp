#include "core/json/JsonWrite.h"

#include <cmath>

#include "core/json/JsonRead.h"
#include "core/text/Unicode.h"

namespace textorra::json {
namespace {

// Returns the path of the first member that JSON cannot represent faithfully, with why.
std::optional<std::string> firstUnencodable(const nlohmann::json& value, const std::string& path) {
  const auto where = [&] { return path.empty() ? std::string("value") : path; };
  switch (value.type()) {
    case nlohmann::json::value_t::number_float:
      if (!std::isfinite(value.get<double>())) {
        return where() + ": number is not finite";
      }
      return std::nullopt;
    case nlohmann::json::value_t::string:
      if (!text::isValidUtf8(value.get_ref<const std::string&>())) {
        return where() + ": text is not valid UTF-8";
      }
      return std::nullopt;
    case nlohmann::json::value_t::array: {
      std::size_t index = 0;
      for (const auto& element : value) {
        if (auto problem = firstUnencodable(element, elementPath(path, index++))) {
          return problem;
        }
      }
      return std::nullopt;
    }
    case nlohmann::json::value_t::object:
      for (const auto& [key, member] : value.items()) {
        const std::string memberPath = path.empty() ? key : path + "." + key;
        if (!text::isValidUtf8(key)) {
          return where() + ": member name is not valid UTF-8";
        }
        if (auto problem = firstUnencodable(member, memberPath)) {
          return problem;
        }
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

EncodeResult encode(const nlohmann::json& value, Layout layout) {
  EncodeResult result;
  if (auto problem = firstUnencodable(value, "")) {
    result.error = std::move(*problem);
    return result;
  }
  result.text = value.dump(layout == Layout::pretty ? 2 : -1, ' ', false,
                           nlohmann::json::error_handler_t::strict);
  return result;
}

}  // namespace textorra::json
