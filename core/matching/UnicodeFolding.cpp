/*
 * Wraps ICU's normalizers and case mappings as small steps that each return a new string, so they
 * can be chained between the conversions from and to UTF-8. The normalizers are fetched on first
 * use and shared by later calls. Where one cannot be had, the step that needs it returns its text
 * unfolded instead of failing.
 */
#include "core/matching/UnicodeFolding.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace textorra::folding {
namespace {

// ICU owns these instances for the life of the process; they are thread-safe.
const icu::Normalizer2* instance(const icu::Normalizer2* (*get)(UErrorCode&)) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = get(status);
  return U_FAILURE(status) ? nullptr : normalizer;
}

const icu::Normalizer2* nfd() {
  // Initialised once, so a failed fetch is remembered as null for the rest of the process too.
  static const icu::Normalizer2* const normalizer = instance(&icu::Normalizer2::getNFDInstance);
  return normalizer;
}

const icu::Normalizer2* nfc() {
  static const icu::Normalizer2* const normalizer = instance(&icu::Normalizer2::getNFCInstance);
  return normalizer;
}

const icu::Normalizer2* nfkd() {
  static const icu::Normalizer2* const normalizer = instance(&icu::Normalizer2::getNFKDInstance);
  return normalizer;
}

bool isWideOrNarrow(UChar32 codePoint) {
  const auto type = u_getIntPropertyValue(codePoint, UCHAR_DECOMPOSITION_TYPE);
  return type == U_DT_WIDE || type == U_DT_NARROW;
}

}  // namespace

icu::UnicodeString fromUtf8(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::UnicodeString foldWidth(const icu::UnicodeString& text) {
  const icu::Normalizer2* decomposer = nfkd();
  if (decomposer == nullptr) {
    return text;
  }
  icu::UnicodeString out;
  icu::UnicodeString decomposition;
  for (int32_t index = 0; index < text.length();) {
    const UChar32 codePoint = text.char32At(index);
    // Decomposes only the wide and narrow forms; running NFKD over the whole text would also turn
    // "²" into "2".
    if (isWideOrNarrow(codePoint) && decomposer->getDecomposition(codePoint, decomposition)) {
      out.append(decomposition);
    } else {
      out.append(codePoint);
    }
    // A code point above U+FFFF takes two UTF-16 units; a step of one would read its second half
    // again.
    index += U16_LENGTH(codePoint);
  }
  return out;
}

icu::UnicodeString foldDiacritics(const icu::UnicodeString& text) {
  const icu::Normalizer2* decomposer = nfd();
  const icu::Normalizer2* composer = nfc();
  if (decomposer == nullptr || composer == nullptr) {
    return text;
  }
  UErrorCode status = U_ZERO_ERROR;
  // NFD splits "é" into "e" and U+0301, so the loop can drop the mark alone. A letter without a
  // decomposition, such as "ø", stays as it is.
  const icu::UnicodeString decomposed = decomposer->normalize(text, status);
  if (U_FAILURE(status)) {
    return text;
  }
  icu::UnicodeString bare;
  for (int32_t index = 0; index < decomposed.length();) {
    const UChar32 codePoint = decomposed.char32At(index);
    if (u_charType(codePoint) != U_NON_SPACING_MARK) {
      bare.append(codePoint);
    }
    index += U16_LENGTH(codePoint);
  }
  // Joins again what NFD split but the loop kept, such as the jamo of a Hangul syllable.
  icu::UnicodeString composed = composer->normalize(bare, status);
  return U_FAILURE(status) ? bare : composed;
}

icu::UnicodeString foldCase(const icu::UnicodeString& text) {
  icu::UnicodeString folded(text);
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  return folded;
}

icu::UnicodeString lowercase(const icu::UnicodeString& text) {
  icu::UnicodeString lowered(text);
  // The root locale turns "I" into "i" on every system, where a Turkish one would give a dotless
  // "ı".
  lowered.toLower(icu::Locale::getRoot());
  return lowered;
}

bool isLetterOrDigit(char32_t codePoint) {
  const auto value = static_cast<UChar32>(codePoint);
  // The numeric type lets "²" and "½" count as digits, which are not Alphabetic.
  return u_hasBinaryProperty(value, UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(value, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace textorra::folding
