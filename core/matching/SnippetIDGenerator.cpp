/*
 * Makes an identifier from a title in two steps. The title is first folded to plain lower-case
 * letters and reduced to letters, digits and single hyphens; the resulting stem is then tried as
 * it is and with rising numbers until it is neither in use nor reserved.
 */
#include "core/matching/SnippetIDGenerator.h"

#include <array>
#include <utility>

#include <unicode/normalizer2.h>

#include "core/matching/UnicodeFolding.h"
#include "core/snippets/SnippetParser.h"
#include "core/text/Unicode.h"

namespace textorra::SnippetIDGenerator {
namespace {

// Composing first lets a decomposed umlaut ("u" + U+0308) match as well.
icu::UnicodeString composed(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* composer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) {
    return text;
  }
  // If ICU reports a failure, the text goes on uncomposed rather than failing the identifier.
  icu::UnicodeString result = composer->normalize(text, status);
  return U_FAILURE(status) ? text : result;
}

// The table lists lower-case letters only, so the text must be lower-cased before.
icu::UnicodeString spellOutGermanLetters(icu::UnicodeString text) {
  static const std::array<std::pair<const char16_t*, const char16_t*>, 4> spellings{{
      {u"\u00E4", u"ae"},
      {u"\u00F6", u"oe"},
      {u"\u00FC", u"ue"},
      {u"\u00DF", u"ss"},
  }};
  for (const auto& [letter, spelling] : spellings) {
    text.findAndReplace(icu::UnicodeString(letter), icu::UnicodeString(spelling));
  }
  return text;
}

// A cluster of several bytes, such as a letter with a mark left on it, counts as a separator.
bool isIdentifierCharacter(std::string_view cluster) {
  return cluster.size() == 1 &&
         ((cluster[0] >= 'a' && cluster[0] <= 'z') || (cluster[0] >= '0' && cluster[0] <= '9'));
}

// Every other character becomes a separator; runs of them collapse and none stands at
// either end.
std::string base(std::string_view title) {
  // Read from the inside out. The German spellings must come before the diacritics are folded, or
  // "ö" would lose its dots and become "o" instead of "oe".
  const std::string folded = folding::toUtf8(folding::foldDiacritics(folding::foldWidth(
      spellOutGermanLetters(composed(folding::lowercase(folding::fromUtf8(title)))))));
  std::string out;
  bool separatorPending = false;
  for (const std::string_view cluster : text::graphemeClusters(folded)) {
    if (!isIdentifierCharacter(cluster)) {
      separatorPending = true;
      continue;
    }
    // The hyphen waits for the next usable character, so "C++ & Qt!" gives "c-qt" with none at the
    // end.
    if (separatorPending && !out.empty()) {
      out += '-';
    }
    separatorPending = false;
    out += cluster;
  }
  // A title such as "!!!" leaves nothing; once the fixed word is taken, the next such title gets
  // "eintrag-2".
  return out.empty() ? std::string("eintrag") : out;
}

bool isTaken(const std::string& candidate, const std::set<std::string>& existing) {
  return existing.contains(candidate) || SnippetParser::reservedIDs().contains(candidate);
}

}  // namespace

std::string make(std::string_view from, const std::set<std::string>& existing) {
  const std::string stem = base(from);
  if (!isTaken(stem, existing)) {
    return stem;
  }
  for (std::size_t number = 2;; ++number) {
    std::string candidate = stem + '-' + std::to_string(number);
    if (!isTaken(candidate, existing)) {
      return candidate;
    }
  }
}

}  // namespace textorra::SnippetIDGenerator
