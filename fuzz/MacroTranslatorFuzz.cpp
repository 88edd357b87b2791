// Imported texts hold the other tools' macros in any combination. Translation must give
// valid text, leave texts without macros alone apart from escaping "{{", keep every
// character that happens to be the usual stand-in for "%%", and flag only what is left.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/importing/ImportCandidates.h"
#include "core/importing/MacroTranslator.h"
#include "core/text/Unicode.h"
#include "tests/support/Fakes.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++found;
  }
  return found;
}

bool hasPercentLetter(std::string_view text) {
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z')) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textorra;
  const std::string input =
      text::decodeUtf8Lossy(std::string_view(reinterpret_cast<const char*>(data), size));

  const MacroTranslator::Translation translated = MacroTranslator::translate(input);
  require(text::isValidUtf8(translated.text));
  // Only the options of a text field are dropped; whatever else the text held stays, the
  // characters that could stand in for "%%" included.
  if (input.find("%filltext:") == std::string::npos) {
    require(count(translated.text, "\uE000") == count(input, "\uE000"));
  }
  require(!translated.untranslated || hasPercentLetter(input));
  if (input.find('%') == std::string::npos) {
    require(!translated.untranslated);
    require(translated.text.size() == input.size() + count(input, "{{"));
  }

  // The first two lines stand for the label and the abbreviation.
  const std::size_t first = input.find('\n');
  const std::size_t second = first == std::string::npos ? first : input.find('\n', first + 1);
  testing::CountingRandomSource random;
  const std::optional<std::string_view> label =
      first == std::string::npos
          ? std::nullopt
          : std::optional<std::string_view>(std::string_view(input).substr(0, first));
  const std::optional<std::string_view> abbreviation =
      second == std::string::npos ? std::nullopt
                                  : std::optional<std::string_view>(std::string_view(input).substr(
                                        first + 1, second - first - 1));
  const std::string_view content = second == std::string::npos
                                       ? std::string_view(input)
                                       : std::string_view(input).substr(second + 1);
  if (auto candidate = makeImportCandidate(label, abbreviation, content, random)) {
    require(!candidate->title.empty() && !candidate->value.empty());
    require(text::isValidUtf8(candidate->title) && text::isValidUtf8(candidate->value));
    require(candidate->tags.size() <= 1);
    if (text::trimBlanks(label.value_or("")).empty()) {
      require(text::graphemeCount(candidate->title) <= 50);
      require(candidate->title.find('\n') == std::string::npos);
    }
  } else {
    require(text::trimWhitespace(content).empty());
  }
  return 0;
}
