#pragma once

// Typed reading of JSON object members. Each read tells "missing", "wrong type" and
// "present" apart and carries the member's path ("snippets[3].title"), so callers can
// word their own messages about exactly that member.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace textorra::json {

enum class MemberStatus { missing, wrongType, present };

template <typename T>
struct Member {
  MemberStatus status = MemberStatus::missing;
  std::optional<T> value;  // set exactly when status is present
  std::string path;

  bool present() const { return status == MemberStatus::present; }
  bool missing() const { return status == MemberStatus::missing; }
  bool wrongType() const { return status == MemberStatus::wrongType; }
};

// Reads the members of one JSON object. A JSON null counts as a value of the wrong type,
// not as a missing member.
class ObjectReader {
 public:
  // `object` must outlive the reader. A value that is not an object reads every member
  // as missing.
  ObjectReader(const nlohmann::json& object, std::string path);

  const std::string& path() const { return path_; }
  std::string pathOf(std::string_view key) const;
  bool has(std::string_view key) const;
  const nlohmann::json* find(std::string_view key) const;

  Member<bool> boolean(std::string_view key) const;
  Member<std::string> string(std::string_view key) const;
  // Integers only: a number with a fraction or exponent, or one outside int64, is the
  // wrong type.
  Member<std::int64_t> integer(std::string_view key) const;
  // Any JSON number.
  Member<double> number(std::string_view key) const;
  // An array whose every element is a string.
  Member<std::vector<std::string>> stringArray(std::string_view key) const;
  Member<ObjectReader> object(std::string_view key) const;

 private:
  const nlohmann::json* object_;
  std::string path_;
};

// Path of an array element: "snippets" + 3 → "snippets[3]".
std::string elementPath(std::string_view arrayPath, std::size_t index);

// Whether `value` was written as an integer in the source text (nlohmann keeps integers
// that fit int64/uint64 as integer kinds; floats and huge numbers become floats).
bool isIntegerNumber(const nlohmann::json& value);

// Stores `message` in `error` when one is wanted; always false, for `return fail(…)`.
bool fail(std::string* error, std::string message);

// Reads the required text member `key` into `into`; a missing member or one of another
// type fails with a message naming its path.
bool readRequiredText(const ObjectReader& reader, const char* key, std::string& into,
                      std::string* error);

}  // namespace textorra::json
