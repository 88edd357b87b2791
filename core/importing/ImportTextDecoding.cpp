/*
 * Tries encodings in a fixed order, from the most telling to the most permissive, and returns the
 * first that fits. Strict decoding goes through an ICU converter that reports an error on a bad
 * byte, which gives the next encoding its turn.
 */
#include "core/importing/ImportTextDecoding.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include "core/text/Unicode.h"

namespace textorra {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The bytes in the named charset, or absent when any of them is not valid there.
std::optional<std::string> decodeStrictly(std::string_view bytes, const char* charset) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset, &status));
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  // By default ICU substitutes bad bytes and reports success, which would end the search too
  // early.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status) || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter.get(),
                                status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool startsWithUtf16ByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

}  // namespace

std::string decodeImportedText(std::string_view bytes) {
  if (startsWithUtf16ByteOrderMark(bytes)) {
    // This converter takes the byte order from the mark and drops it.
    if (auto text = decodeStrictly(bytes, "UTF-16")) {
      return *std::move(text);
    }
  }
  // Must precede Windows-1252, which would read the two bytes of a UTF-8 "ü" as "Ã¼"; a lone 0xFC
  // fails here and becomes "ü" there.
  if (text::isValidUtf8(bytes)) {
    return std::string(bytes);
  }
  if (auto text = decodeStrictly(bytes, "windows-1252")) {
    return *std::move(text);
  }
  return text::decodeUtf8Lossy(bytes);
}

}  // namespace textorra
