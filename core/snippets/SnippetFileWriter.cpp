/*
 * Serialises a document in one pass into a single string, setting commas, line breaks and
 * indentation itself. writeSnippetFile drives a Writer through groups, snippets and version, and
 * the record texts go through Writer::text, which copies clean runs and escapes the rest. The
 * first malformed UTF-8 clears `valid` and leaves `out` unfinished, so `valid` must be tested
 * before `out` is used. Member names, their order and the rules for leaving them out must match
 * encodeSnippet and encodeSnippetGroup, or the bytes differ from the tree's.
 */
#include "core/snippets/SnippetFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/snippets/Snippet.h"

namespace textorra {
namespace {

// The length of the well-formed UTF-8 sequence starting at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the end
  // of the text fails without a length check of its own.
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const auto continuation = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
  const unsigned lead = byte(at);
  const unsigned second = byte(at + 1);
  // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    return continuation(second) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
    // would be a surrogate. ED A0 80, which would be U+D800, is therefore refused.
    const bool ok = lead == 0xE0   ? (second >= 0xA0 && second <= 0xBF)
                    : lead == 0xED ? (second >= 0x80 && second <= 0x9F)
                                   : continuation(second);
    return ok && continuation(byte(at + 2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would
    // exceed U+10FFFF.
    const bool ok = lead == 0xF0   ? (second >= 0x90 && second <= 0xBF)
                    : lead == 0xF4 ? (second >= 0x80 && second <= 0x8F)
                                   : continuation(second);
    return ok && continuation(byte(at + 2)) && continuation(byte(at + 3)) ? 4 : 0;
  }
  return 0;
}

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Non-zero exactly when some byte of `word` is zero. The borrow from a zero byte can also mark a
// 0x01 next to it, so the result tells whether there is a zero byte, not where.
std::uint64_t zeroBytes(std::uint64_t word) {
  return (word - kOnes) & ~word & kHighBits;
}

// True when none of the eight bytes at `at` needs a second look: no control character,
// quote, backslash or non-ASCII byte.
bool plainWord(std::string_view text, std::size_t at) {
  // memcpy allows any alignment. Byte order does not matter, since all eight bytes get the same
  // tests. The caller makes sure that eight bytes are there.
  std::uint64_t word = 0;
  std::memcpy(&word, text.data() + at, sizeof word);
  // Subtracting 0x20 sets the top bit of a byte below it: 0x1F becomes 0xFF, while 0x20 becomes 0.
  // `~word` drops bytes that had the top bit before.
  const std::uint64_t control = (word - 0x20 * kOnes) & ~word & kHighBits;
  // The XOR turns a byte equal to the wanted character into zero, which zeroBytes then finds.
  const std::uint64_t special = control | zeroBytes(word ^ ('"' * kOnes)) |
                                zeroBytes(word ^ ('\\' * kOnes)) | (word & kHighBits);
  return special == 0;
}

// Builds the text in `out`. `depth` is the level of the line on which a value starts: its content
// goes to depth + 1 and its closing bracket back to `depth`.
class Writer {
 public:
  std::string out;
  // Goes from true to false only; a later good text does not restore it.
  bool valid = true;

  void text(std::string_view value) {
    out += '"';
    // Start of the run not yet appended; the bytes from `copied` up to `i` need no escape. For a"b
    // the quote at 1 appends a and the escape, sets `copied` to 2, and the end appends b.
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < value.size()) {
      // Fast path over eight plain bytes. Otherwise one character is handled singly and the word
      // test is tried again after it.
      if (i + 8 <= value.size() && plainWord(value, i)) {
        i += 8;
        continue;
      }
      const auto c = static_cast<unsigned char>(value[i]);
      if (c >= 0x80) {
        const std::size_t length = sequenceLength(value, i);
        if (length == 0) {
          valid = false;
          return;
        }
        i += length;
        continue;
      }
      if (c >= 0x20 && c != '"' && c != '\\') {
        ++i;
        continue;
      }
      out.append(value.substr(copied, i - copied));
      escape(c);
      copied = ++i;
    }
    out.append(value.substr(copied));
    out += '"';
  }

  void newLine(int depth) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  // `"name": ` on a new line at `depth`; `first` leaves out the comma before it.
  void member(std::string_view name, int depth, bool& first) {
    // `first` is shared by the calls for one object, so optional members may be left out freely:
    // whichever is written first gets no comma.
    if (!first) {
      out += ',';
    }
    first = false;
    newLine(depth);
    out += '"';
    out += name;
    out += "\": ";
  }

  void textList(const std::vector<std::string>& texts, int depth) {
    if (texts.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) {
        out += ',';
      }
      newLine(depth + 1);
      text(texts[i]);
    }
    newLine(depth);
    out += ']';
  }

  void group(const SnippetGroup& group, int depth) {
    bool first = true;
    out += '{';
    member("id", depth + 1, first);
    text(group.id);
    member("title", depth + 1, first);
    text(group.title);
    newLine(depth);
    out += '}';
  }

  // Members in the order of their names, as the tree keeps them.
  void snippet(const Snippet& snippet, int depth) {
    bool first = true;
    out += '{';
    if (snippet.group) {
      member("group", depth + 1, first);
      text(*snippet.group);
    }
    if (snippet.hint) {
      member("hint", depth + 1, first);
      text(*snippet.hint);
    }
    member("id", depth + 1, first);
    text(snippet.id);
    // A false flag is left out; decoding fills it in again.
    if (snippet.sensitive) {
      member("sensitive", depth + 1, first);
      out += "true";
    }
    if (snippet.storage == SnippetStorage::keychain) {
      member("storage", depth + 1, first);
      text(rawValue(SnippetStorage::keychain));
    }
    if (!snippet.tags.empty()) {
      member("tags", depth + 1, first);
      textList(snippet.tags, depth + 1);
    }
    member("title", depth + 1, first);
    text(snippet.title);
    // Whatever `value` holds for a keychain entry, even a secret put there by a caller, does not
    // reach the file.
    if (snippet.storage != SnippetStorage::keychain) {
      member("value", depth + 1, first);
      text(snippet.value);
    }
    newLine(depth);
    out += '}';
  }

  // `write` is a pointer to a member function, which lets groups and snippets share the bracket
  // and comma handling.
  template <typename Item, typename Write>
  void list(const std::vector<Item>& items, int depth, Write write) {
    if (items.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    // Stops after the first entry with an invalid text, as the output is discarded anyway.
    for (std::size_t i = 0; i < items.size() && valid; ++i) {
      if (i > 0) {
        out += ',';
      }
      newLine(depth + 1);
      (this->*write)(items[i], depth + 1);
    }
    newLine(depth);
    out += ']';
  }

 private:
  void escape(unsigned char c) {
    switch (c) {
      case '"':
        out += "\\\"";
        return;
      case '\\':
        out += "\\\\";
        return;
      case '\b':
        out += "\\b";
        return;
      case '\t':
        out += "\\t";
        return;
      case '\n':
        out += "\\n";
        return;
      case '\f':
        out += "\\f";
        return;
      case '\r':
        out += "\\r";
        return;
      default:
        break;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
};

// Only a reservation to avoid repeated growth: escapes are not counted, and the string still grows
// if this is too low. A group with a 2-byte id and a 5-byte title adds 2 + 5 + 48 = 55.
std::size_t estimatedSize(const SnippetDocument& document) {
  std::size_t size = 64;
  for (const auto& group : document.groups) {
    size += group.id.size() + group.title.size() + 48;
  }
  for (const auto& snippet : document.snippets) {
    size += snippet.id.size() + snippet.title.size() + snippet.value.size() + 96;
    size += snippet.hint ? snippet.hint->size() + 16 : 0;
    size += snippet.group ? snippet.group->size() + 16 : 0;
    for (const auto& tag : snippet.tags) {
      size += tag.size() + 12;
    }
  }
  return size;
}

}  // namespace

std::optional<std::string> writeSnippetFile(const SnippetDocument& document) {
  Writer writer;
  writer.out.reserve(estimatedSize(document));
  // The three members follow in the order of their names, because nlohmann::json sorts object
  // members and the bytes must agree.
  bool first = true;
  writer.out += '{';
  writer.member("groups", 1, first);
  writer.list(document.groups, 1, &Writer::group);
  writer.member("snippets", 1, first);
  writer.list(document.snippets, 1, &Writer::snippet);
  writer.member("version", 1, first);
  writer.out += std::to_string(SnippetDocument::currentVersion);
  writer.newLine(0);
  writer.out += '}';
  if (!writer.valid) {
    return std::nullopt;
  }
  return std::move(writer.out);
}

}  // namespace textorra
