#include "core/json/JsonWrite.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonRead.h"
#include "core/text/Unicode.h"

namespace textorra::json {
namespace {

// One step from the top of the value down to the one being checked. Nearly every value
// encodes fine, so the path's text is built only for the error.
struct PathStep {
  const PathStep* parent = nullptr;
  std::string_view key;              // a member name, when `index` is absent
  std::optional<std::size_t> index;  // an array element's position
};

std::string pathText(const PathStep* step) {
  if (step == nullptr) {
    return {};
  }
  const std::string parent = pathText(step->parent);
  if (step->index) {
    return elementPath(parent, *step->index);
  }
  return parent.empty() ? std::string(step->key) : parent + "." + std::string(step->key);
}

// Returns the path of the first member that JSON cannot represent faithfully, with why.
std::optional<std::string> firstUnencodable(const nlohmann::json& value, const PathStep* path) {
  const auto where = [&] {
    std::string text = pathText(path);
    return text.empty() ? std::string("value") : text;
  };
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
      for (const auto& element : value.get_ref<const nlohmann::json::array_t&>()) {
        const PathStep step{path, {}, index++};
        if (auto problem = firstUnencodable(element, &step)) {
          return problem;
        }
      }
      return std::nullopt;
    }
    case nlohmann::json::value_t::object:
      for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>()) {
        if (!text::isValidUtf8(key)) {
          return where() + ": member name is not valid UTF-8";
        }
        const PathStep step{path, key, std::nullopt};
        if (auto problem = firstUnencodable(member, &step)) {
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
  if (auto problem = firstUnencodable(value, nullptr)) {
    result.error = std::move(*problem);
    return result;
  }
  result.text = value.dump(layout == Layout::pretty ? 2 : -1, ' ', false,
                           nlohmann::json::error_handler_t::strict);
  return result;
}

}  // namespace textorra::json
