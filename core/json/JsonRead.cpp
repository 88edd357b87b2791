/*
 * Looks up members of a JSON object by key and turns each into a status, a path and, when the type
 * fits, a copied value. The typed readers share one course: a null pointer from find becomes
 * missing, a failed type test becomes wrongType, and only after both is the value taken out, so
 * nlohmann's get is not asked for a type the member lacks. Nested objects yield readers of their
 * own, which point into the same tree and extend the parent's path.
 */
#include "core/json/JsonRead.h"

#include <limits>

namespace textorra::json {
namespace {

// Static, so the pointer a reader keeps to it does not dangle when the constructor returns.
const nlohmann::json& emptyObject() {
  static const nlohmann::json empty = nlohmann::json::object();
  return empty;
}

// Callers pass a value only together with present; the default leaves it absent for the other two
// statuses.
template <typename T>
Member<T> make(MemberStatus status, std::string path, std::optional<T> value = std::nullopt) {
  Member<T> member;
  member.status = status;
  member.path = std::move(path);
  member.value = std::move(value);
  return member;
}

}  // namespace

// Swapping any other value for the empty object here spares find a type check of its own.
ObjectReader::ObjectReader(const nlohmann::json& object, std::string path)
    : object_(object.is_object() ? &object : &emptyObject()), path_(std::move(path)) {}

// An empty path stands for the root, whose members get no leading dot: "title" at the root,
// "snippets[3].title" below "snippets[3]".
std::string ObjectReader::pathOf(std::string_view key) const {
  if (path_.empty()) {
    return std::string(key);
  }
  std::string out = path_;
  out += '.';
  out += key;
  return out;
}

// The pointer leads into the tree the reader was given, not to a copy, so it is valid only while
// that tree keeps the member.
const nlohmann::json* ObjectReader::find(std::string_view key) const {
  const auto it = object_->find(key);
  return it == object_->end() ? nullptr : &*it;
}

// True for a member holding null as well.
bool ObjectReader::has(std::string_view key) const {
  return find(key) != nullptr;
}

Member<bool> ObjectReader::boolean(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) {
    return make<bool>(MemberStatus::missing, pathOf(key));
  }
  if (!value->is_boolean()) {
    return make<bool>(MemberStatus::wrongType, pathOf(key));
  }
  return make<bool>(MemberStatus::present, pathOf(key), value->get<bool>());
}

Member<std::string> ObjectReader::string(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) {
    return make<std::string>(MemberStatus::missing, pathOf(key));
  }
  if (!value->is_string()) {
    return make<std::string>(MemberStatus::wrongType, pathOf(key));
  }
  return make<std::string>(MemberStatus::present, pathOf(key), value->get<std::string>());
}

Member<std::int64_t> ObjectReader::integer(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) {
    return make<std::int64_t>(MemberStatus::missing, pathOf(key));
  }
  // is_number_integer holds for signed and unsigned kinds alike, so the unsigned ones are set
  // aside here for the range check below.
  if (value->is_number_integer() && !value->is_number_unsigned()) {
    return make<std::int64_t>(MemberStatus::present, pathOf(key), value->get<std::int64_t>());
  }
  // 9223372036854775807 still fits; 9223372036854775808 falls through to wrongType instead of
  // turning negative in the cast.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() <=
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return make<std::int64_t>(MemberStatus::present, pathOf(key),
                              static_cast<std::int64_t>(value->get<std::uint64_t>()));
  }
  return make<std::int64_t>(MemberStatus::wrongType, pathOf(key));
}

Member<double> ObjectReader::number(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) {
    return make<double>(MemberStatus::missing, pathOf(key));
  }
  if (!value->is_number()) {
    return make<double>(MemberStatus::wrongType, pathOf(key));
  }
  // Integers are converted too, and those beyond 2^53 in size may be rounded.
  return make<double>(MemberStatus::present, pathOf(key), value->get<double>());
}

Member<std::vector<std::string>> ObjectReader::stringArray(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) {
    return make<std::vector<std::string>>(MemberStatus::missing, pathOf(key));
  }
  if (!value->is_array()) {
    return make<std::vector<std::string>>(MemberStatus::wrongType, pathOf(key));
  }
  std::vector<std::string> strings;
  strings.reserve(value->size());
  for (const auto& element : *value) {
    // One element of another type fails the whole array and drops the strings gathered so far. An
    // empty array is present, with an empty vector.
    if (!element.is_string()) {
      return make<std::vector<std::string>>(MemberStatus::wrongType, pathOf(key));
    }
    strings.push_back(element.get<std::string>());
  }
  return make<std::vector<std::string>>(MemberStatus::present, pathOf(key), std::move(strings));
}

Member<ObjectReader> ObjectReader::object(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) {
    return make<ObjectReader>(MemberStatus::missing, pathOf(key));
  }
  if (!value->is_object()) {
    return make<ObjectReader>(MemberStatus::wrongType, pathOf(key));
  }
  return make<ObjectReader>(MemberStatus::present, pathOf(key), ObjectReader(*value, pathOf(key)));
}

std::string elementPath(std::string_view arrayPath, std::size_t index) {
  std::string out(arrayPath);
  out += '[';
  out += std::to_string(index);
  out += ']';
  return out;
}

// Unlike ObjectReader::integer, this also accepts unsigned values above the int64 range.
bool isIntegerNumber(const nlohmann::json& value) {
  return value.is_number_integer();
}

bool fail(std::string* error, std::string message) {
  if (error != nullptr) {
    *error = std::move(message);
  }
  return false;
}

// On failure `into` keeps its old content. An empty string counts as text and succeeds.
bool readRequiredText(const ObjectReader& reader, const char* key, std::string& into,
                      std::string* error) {
  const auto member = reader.string(key);
  if (member.missing()) {
    return fail(error, "missing member \"" + member.path + "\"");
  }
  if (!member.present()) {
    return fail(error, "\"" + member.path + "\" is not a string");
  }
  into = *member.value;
  return true;
}

}  // namespace textorra::json
