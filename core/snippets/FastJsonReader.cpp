#include "core/snippets/FastJsonReader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <rapidjson/reader.h>

#include "core/snippets/SnippetStreamBuilder.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

// Translates RapidJSON's events into the builder's, with nlohmann's rules for numbers.
class EventBridge : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, EventBridge> {
 public:
  explicit EventBridge(SnippetStreamBuilder& builder) : builder_(builder) {}

  bool Null() { return builder_.null(); }
  bool Bool(bool value) { return builder_.boolean(value); }
  bool StartObject() { return builder_.start_object(kUnknownSize); }
  bool EndObject(rapidjson::SizeType) { return builder_.end_object(); }
  bool StartArray() { return builder_.start_array(kUnknownSize); }
  bool EndArray(rapidjson::SizeType) { return builder_.end_array(); }

  bool String(const char* text, rapidjson::SizeType length, bool) {
    std::string value;
    return take(text, length, value) && builder_.string(value);
  }

  bool Key(const char* text, rapidjson::SizeType length, bool) {
    std::string name;
    return take(text, length, name) && builder_.key(name);
  }

  // Integers that fit 64 bits stay integers, everything else becomes a double, as nlohmann
  // decides; a double out of range is left to nlohmann's error.
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    const std::string token(text, length);
    const bool integral = token.find_first_of(".eE") == std::string::npos;
    if (integral) {
      char* end = nullptr;
      errno = 0;
      if (token.front() == '-') {
        const long long value = std::strtoll(token.c_str(), &end, 10);
        if (errno == 0) {
          return builder_.number_integer(static_cast<std::int64_t>(value));
        }
      } else {
        const unsigned long long value = std::strtoull(token.c_str(), &end, 10);
        if (errno == 0) {
          return builder_.number_unsigned(static_cast<std::uint64_t>(value));
        }
      }
    }
    const double value = std::strtod(token.c_str(), nullptr);
    return std::isfinite(value) && builder_.number_float(value, token);
  }

 private:
  static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

  // Texts are checked here rather than byte by byte inside RapidJSON, which is slower and
  // would still let through an escaped lone low surrogate (written as bytes that are no
  // UTF-8) where nlohmann refuses the file.
  static bool take(const char* text, std::size_t length, std::string& out) {
    out.assign(text, length);
    return text::isValidUtf8(out);
  }

  SnippetStreamBuilder& builder_;
};

}  // namespace

bool readJsonEvents(std::string_view bytes, SnippetStreamBuilder& builder) {
  // Texts are unescaped in place in a copy of the bytes, which spares RapidJSON's own
  // buffer. The copy ends in a zero byte, where RapidJSON stops reading, as it does at a
  // zero byte inside the bytes; nlohmann stops there too.
  std::string copy(bytes);
  rapidjson::InsituStringStream stream(copy.data());
  EventBridge bridge(builder);
  rapidjson::Reader reader;
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                              rapidjson::kParseNumbersAsStringsFlag;
  return !reader.Parse<kFlags>(stream, bridge).IsError();
}

}  // namespace textorra
