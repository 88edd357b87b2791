/*
 * Converts between JSON objects and snippet records; decoding errors carry the path to the member
 * at fault. The decode overloads lead into one template per record, which checks for an object and
 * then reads through MemberReader. Whether the object type is const decides if texts are copied or
 * moved out, so an object given as an rvalue is used up. Encoding leaves out optional members that
 * are absent, empty or false, and decoding supplies those defaults again.
 */
#include "core/snippets/SnippetJson.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace textorra {
namespace {

using Kind = SnippetDecodingError::Kind;

SnippetCodingKey key(std::string name) {
  return SnippetCodingKey{std::move(name), std::nullopt};
}

SnippetCodingKey position(std::size_t index) {
  return SnippetCodingKey{std::string(), index};
}

// A list position is written as "Index n": the member tags with position 2 gives "tags.Index 2".
// An empty path gives an empty text.
std::string joined(const std::vector<SnippetCodingKey>& path) {
  std::string out;
  for (const auto& step : path) {
    if (!out.empty()) {
      out += '.';
    }
    out += step.index ? "Index " + std::to_string(*step.index) : step.name;
  }
  return out;
}

// Does not return, so the readers below may use a value right after their checks.
[[noreturn]] void fail(Kind kind, std::vector<SnippetCodingKey> path) {
  // Must be built before `path` is moved into the exception.
  const std::string where = joined(path);
  std::string description;
  switch (kind) {
    case Kind::wrongType:
      description = "falscher Typ bei \"" + where + "\"";
      break;
    case Kind::missingMember:
      description = "Feld \"" + where + "\" fehlt";
      break;
    case Kind::valueMissing:
      description = "kein Wert bei \"" + where + "\"";
      break;
    case Kind::dataCorrupted:
      description = "ungültiger Wert bei \"" + where + "\"";
      break;
  }
  throw SnippetDecodingError(kind, std::move(path), std::move(description));
}

// A tree the caller has given up lends its texts instead of copying them.
std::string textOf(const nlohmann::json& value) {
  return value.get<std::string>();
}

// Chosen for a non-const value and leaves its string moved from, so each member can be read only
// once. get_ref throws on a value that is no string; callers test that first.
std::string textOf(nlohmann::json& value) {
  return std::move(value.get_ref<std::string&>());
}

// The overloads keep the constness of the object in the pointer they return; MemberReader takes
// its `Json` type from that, and through it the matching textOf.
nlohmann::json* lookup(nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

const nlohmann::json* lookup(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

nlohmann::json* lookup(JsonMembers& object, const char* name) {
  return object.find(name);
}

// Reads members of one object in the order the caller asks for them. `Object` is
// nlohmann::json or JsonMembers for an object whose texts may be moved out, else const
// nlohmann::json.
template <typename Object>
class MemberReader {
 public:
  using Json = std::remove_pointer_t<decltype(lookup(std::declval<Object&>(), ""))>;

  // Holds a reference only, so the object must outlive the reader.
  explicit MemberReader(Object& object) : object_(object) {}

  Json* find(const char* name) const { return lookup(object_, name); }

  // Keeps three failures apart: for "id", {} is missingMember, {"id": null} is valueMissing and
  // {"id": 5} is wrongType.
  std::string requiredText(const char* name) const {
    Json* value = find(name);
    if (value == nullptr) {
      fail(Kind::missingMember, {key(name)});
    }
    if (value->is_null()) {
      fail(Kind::valueMissing, {key(name)});
    }
    if (!value->is_string()) {
      fail(Kind::wrongType, {key(name)});
    }
    return textOf(*value);
  }

  // A null member counts as missing.
  std::optional<std::string> optionalText(const char* name) const {
    Json* value = find(name);
    if (value == nullptr || value->is_null()) {
      return std::nullopt;
    }
    if (!value->is_string()) {
      fail(Kind::wrongType, {key(name)});
    }
    return textOf(*value);
  }

  // A null member counts as absent. Numbers are not converted: 1 is a wrong type, not true.
  std::optional<bool> optionalBoolean(const char* name) const {
    Json* value = find(name);
    if (value == nullptr || value->is_null()) {
      return std::nullopt;
    }
    if (!value->is_boolean()) {
      fail(Kind::wrongType, {key(name)});
    }
    // `template` is needed because the type of `value` depends on the template parameter; without
    // it "<" would be parsed as less-than.
    return value->template get<bool>();
  }

  // A missing or null list is an empty one, but a null inside the list is an error: ["a", null]
  // under "tags" fails at "tags.Index 1".
  std::vector<std::string> optionalTextList(const char* name) const {
    Json* value = find(name);
    if (value == nullptr || value->is_null()) {
      return {};
    }
    if (!value->is_array()) {
      fail(Kind::wrongType, {key(name)});
    }
    std::vector<std::string> texts;
    texts.reserve(value->size());
    std::size_t index = 0;
    for (auto& element : *value) {
      if (element.is_null()) {
        fail(Kind::valueMissing, {key(name), position(index)});
      }
      if (!element.is_string()) {
        fail(Kind::wrongType, {key(name), position(index)});
      }
      texts.push_back(textOf(element));
      ++index;
    }
    return texts;
  }

 private:
  Object& object_;
};

// A JsonMembers is an object by its type; this overload lets the templates below call
// requireObject for either kind.
void requireObject(const JsonMembers&) {}

void requireObject(const nlohmann::json& value) {
  if (!value.is_object()) {
    // The path is empty because the value itself is at fault, not one of its members.
    fail(value.is_null() ? Kind::valueMissing : Kind::wrongType, {});
  }
}

}  // namespace

SnippetDecodingError::SnippetDecodingError(Kind kind, std::vector<SnippetCodingKey> path,
                                           std::string description)
    : kind_(kind), path_(std::move(path)), description_(std::move(description)) {}

std::string SnippetDecodingError::pathText() const {
  return joined(path_);
}

namespace {

// The order of the reads decides which error is reported when several members are wrong. If a
// later member fails, a mutable object has already lost the texts read before it, so it cannot be
// decoded again. Members not asked for here are ignored.
template <typename Json>
Snippet decodeSnippetFrom(Json& object) {
  requireObject(object);
  const MemberReader<Json> members(object);
  Snippet snippet;
  snippet.id = members.requiredText("id");
  snippet.title = members.requiredText("title");
  snippet.tags = members.optionalTextList("tags");
  snippet.hint = members.optionalText("hint");
  snippet.group = members.optionalText("group");
  snippet.sensitive = members.optionalBoolean("sensitive").value_or(false);
  // An entry without "storage" is a file entry, which is why encodeSnippet writes the member for
  // keychain entries only.
  const std::string storageText = members.optionalText("storage").value_or("file");
  const std::optional<SnippetStorage> storage = snippetStorageFromRawValue(storageText);
  if (!storage) {
    // Thrown directly rather than through fail, so that the message can quote the unknown word and
    // list the allowed ones.
    throw SnippetDecodingError(
        Kind::dataCorrupted, {key("storage")},
        "unbekannter Speicherort \"" + storageText + "\" (erlaubt: file, keychain)");
  }
  snippet.storage = *storage;
  // Assigned rather than passed to the initialiser: a value that a hand-edited file gives
  // a keychain entry stays in memory until the store moves it into the secret store.
  snippet.value = *storage == SnippetStorage::file ? members.requiredText("value")
                                                   : members.optionalText("value").value_or("");
  return snippet;
}

}  // namespace

Snippet decodeSnippet(const nlohmann::json& object) {
  return decodeSnippetFrom(object);
}

// Inside the function the named parameter is an lvalue, so `Json` becomes the non-const
// nlohmann::json and the texts are moved out.
Snippet decodeSnippet(nlohmann::json&& object) {
  return decodeSnippetFrom(object);
}

Snippet decodeSnippet(JsonMembers&& object) {
  return decodeSnippetFrom(object);
}

// Searched from the back so that the last of several equal names wins, as when nlohmann parses an
// object. The pointer leads into `members` and holds only while that is unchanged.
nlohmann::json* JsonMembers::find(std::string_view name) {
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->first == name) {
      return &it->second;
    }
  }
  return nullptr;
}

// The views point into the stored names, so they must not outlive `members` or a change to it.
std::vector<std::string_view> JsonMembers::sortedNames() const {
  std::vector<std::string_view> names;
  names.reserve(members.size());
  for (const auto& member : members) {
    names.push_back(member.first);
  }
  // std::unique drops only neighbouring duplicates, hence the sort before it: b, a, b becomes a,
  // b, b and then a, b.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The order of the assignments has no effect on the output, since nlohmann::json keeps members
// sorted by name.
nlohmann::json encodeSnippet(const Snippet& snippet) {
  nlohmann::json object = nlohmann::json::object();
  object["id"] = snippet.id;
  object["title"] = snippet.title;
  if (!snippet.tags.empty()) {
    object["tags"] = snippet.tags;
  }
  if (snippet.hint) {
    object["hint"] = *snippet.hint;
  }
  if (snippet.group) {
    object["group"] = *snippet.group;
  }
  if (snippet.sensitive) {
    object["sensitive"] = true;
  }
  // Exactly one of "storage" and "value" is written, so a keychain entry's value stays out of the
  // tree.
  if (snippet.storage == SnippetStorage::keychain) {
    object["storage"] = rawValue(SnippetStorage::keychain);
  } else {
    object["value"] = snippet.value;
  }
  return object;
}

namespace {

template <typename Json>
SnippetGroup decodeSnippetGroupFrom(Json& object) {
  requireObject(object);
  const MemberReader<Json> members(object);
  SnippetGroup group;
  group.id = members.requiredText("id");
  group.title = members.requiredText("title");
  return group;
}

}  // namespace

SnippetGroup decodeSnippetGroup(const nlohmann::json& object) {
  return decodeSnippetGroupFrom(object);
}

SnippetGroup decodeSnippetGroup(nlohmann::json&& object) {
  return decodeSnippetGroupFrom(object);
}

// nlohmann makes an object, not an array, from a braced list whose elements are all pairs starting
// with a string.
nlohmann::json encodeSnippetGroup(const SnippetGroup& group) {
  return nlohmann::json{{"id", group.id}, {"title", group.title}};
}

}  // namespace textorra
