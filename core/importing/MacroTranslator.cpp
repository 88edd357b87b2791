#include "core/importing/MacroTranslator.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "core/matching/UnicodeFolding.h"
#include "core/text/Unicode.h"

namespace textorra::MacroTranslator {
namespace {

using icu::RegexPattern;
using icu::UnicodeString;

// Compiled once; a pattern is immutable and may be shared between threads.
struct Patterns {
  std::unique_ptr<RegexPattern> fillText;
  std::unique_ptr<RegexPattern> fill;
  std::unique_ptr<RegexPattern> dateRun;
  std::unique_ptr<RegexPattern> unknownMacro;
};

std::unique_ptr<RegexPattern> compile(const char16_t* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  std::unique_ptr<RegexPattern> compiled(
      RegexPattern::compile(UnicodeString(pattern), 0, parseError, status));
  return U_SUCCESS(status) ? std::move(compiled) : nullptr;
}

const Patterns& patterns() {
  static const Patterns compiled{
      compile(u"%filltext:name=([^%:]+)[^%]*%"),
      compile(u"%fill:([^%]+)%"),
      compile(u"%[YymdHMS](?:[.\\-/: ]?%[YymdHMS])*(?![A-Za-z])"),
      compile(u"%[A-Za-z]"),
  };
  return compiled;
}

void replaceAll(UnicodeString& text, const UnicodeString& what, const UnicodeString& with) {
  if (text.indexOf(what) >= 0) {
    text.findAndReplace(what, with);
  }
}

// Every non-overlapping match of `pattern` replaced by `transform` of its groups: the whole
// match first, then each capture group (empty when it took no part). A pattern that did
// not compile leaves the text as it is.
template <typename Transform>
UnicodeString replace(const RegexPattern* pattern, const UnicodeString& text, Transform transform) {
  if (pattern == nullptr) {
    return text;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  if (U_FAILURE(status)) {
    return text;
  }
  UnicodeString result;
  int32_t copied = 0;
  std::vector<UnicodeString> groups;
  while (matcher->find(status) && U_SUCCESS(status)) {
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    groups.clear();
    for (int32_t g = 0; g <= matcher->groupCount(); ++g) {
      groups.push_back(matcher->group(g, status));
    }
    if (U_FAILURE(status)) {
      return text;
    }
    result.append(text, copied, start - copied);
    result.append(transform(groups));
    copied = end;
  }
  if (U_FAILURE(status)) {
    return text;
  }
  result.append(text, copied, text.length() - copied);
  return result;
}

bool contains(const RegexPattern* pattern, const UnicodeString& text) {
  if (pattern == nullptr) {
    return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

// A run of date and time codes ("%d.%m.%Y %H:%M") as the date formatter's pattern.
UnicodeString datePlaceholder(const UnicodeString& run) {
  UnicodeString pattern;
  bool timeOnly = true;
  int32_t i = 0;
  while (i < run.length()) {
    const char16_t c = run.charAt(i);
    if (c == u'%' && i + 1 < run.length()) {
      const char16_t code = run.charAt(i + 1);
      switch (code) {
        case u'Y':
          pattern.append(u"yyyy");
          break;
        case u'y':
          pattern.append(u"yy");
          break;
        case u'm':
          pattern.append(u"MM");
          break;
        case u'd':
          pattern.append(u"dd");
          break;
        case u'H':
          pattern.append(u"HH");
          break;
        case u'M':
          pattern.append(u"mm");
          break;
        case u'S':
          pattern.append(u"ss");
          break;
        default:
          break;
      }
      if (code == u'Y' || code == u'y' || code == u'm' || code == u'd') {
        timeOnly = false;
      }
      i += 2;
    } else {
      pattern.append(c);
      i += 1;
    }
  }
  return UnicodeString(timeOnly ? u"{{uhrzeit:" : u"{{datum:") + pattern + u"}}";
}

UnicodeString question(const std::vector<UnicodeString>& groups) {
  return UnicodeString(u"{{frage:") + groups[1] + u"}}";
}

// A private-use character that does not occur in `text`, to hide "%%" from the macro
// rules; absent only when the text holds every private-use character.
std::optional<UChar32> standIn(const UnicodeString& text) {
  constexpr UChar32 kFirst = 0xE000;
  if (text.indexOf(kFirst) < 0) {
    return kFirst;
  }
  std::vector<UChar32> used;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    used.push_back(text.char32At(i));
  }
  std::sort(used.begin(), used.end());
  const std::pair<UChar32, UChar32> ranges[] = {
      {0xE000, 0xF8FF}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD}};
  for (const auto& [first, last] : ranges) {
    for (UChar32 c = first; c <= last; ++c) {
      if (!std::binary_search(used.begin(), used.end(), c)) {
        return c;
      }
    }
  }
  return std::nullopt;
}

// "{{" becomes "\{{", which the placeholder engine reads as literal braces.
std::string escapeBraces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t at = text.find("{{"); at != std::string_view::npos;
       at = text.find("{{", at + 2)) {
    out.append(text.substr(copied, at - copied)).append("\\{{");
    copied = at + 2;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

Translation translate(std::string_view utf8) {
  // Every macro starts with a percent sign: most texts need no regular expression.
  if (utf8.find('%') == std::string_view::npos) {
    return {escapeBraces(utf8), false};
  }
  UnicodeString text = folding::fromUtf8(escapeBraces(utf8));
  const std::optional<UChar32> hidden = standIn(text);
  if (!hidden) {
    // Nothing can stand in for "%%"; translating without would misread "%%d" as a macro.
    return {folding::toUtf8(text), true};
  }
  const UnicodeString percentStandIn(*hidden);
  replaceAll(text, u"%%", percentStandIn);

  const Patterns& rules = patterns();
  if (text.indexOf(u"%filltext:") >= 0) {
    text = replace(rules.fillText.get(), text, question);
  }
  if (text.indexOf(u"%fill:") >= 0) {
    text = replace(rules.fill.get(), text, question);
  }
  replaceAll(text, u"%clipboard", u"{{zwischenablage}}");
  replaceAll(text, u"%|", u"{{cursor}}");
  text = replace(rules.dateRun.get(), text, [](const std::vector<UnicodeString>& groups) {
    return datePlaceholder(groups[0]);
  });
  const bool untranslated = contains(rules.unknownMacro.get(), text);
  replaceAll(text, percentStandIn, u"%");
  return {folding::toUtf8(text), untranslated};
}

}  // namespace textorra::MacroTranslator
