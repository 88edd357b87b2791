// CSV exports come from other programs in any encoding and dialect. Reading must never
// fail, every candidate must be valid text with content, and the rows the parser finds
// must survive being written back fully quoted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/importing/CSVImporter.h"
#include "core/importing/CSVParser.h"
#include "core/importing/ImportTextDecoding.h"
#include "core/text/Unicode.h"
#include "tests/support/Fakes.h"

namespace {

using textorra::CSVParser::Table;

// Unlike assert, abort also stops builds with NDEBUG, and libFuzzer reports it as a crash together
// with the input.
void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Wraps each field in quotes and doubles the quotes inside it, so delimiters and line breaks there
// read as content: a"b is written as "a""b".
std::string quoted(const Table& table, char delimiter) {
  std::string out;
  for (const auto& row : table) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) {
        out += delimiter;
      }
      out += '"';
      for (char c : row[i]) {
        out += c;
        if (c == '"') {
          out += '"';
        }
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace textorra;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string text = decodeImportedText(bytes);
  require(text::isValidUtf8(text));
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  // Valid UTF-8 has to come through byte for byte. For other input, UTF-16 included, the check
  // above asks just for a valid result.
  require(utf16 || !text::isValidUtf8(bytes) || text == bytes);

  const char delimiter = CSVParser::detectDelimiter(text);
  require(delimiter == ',' || delimiter == ';' || delimiter == '\t');
  const Table table = CSVParser::rows(text, delimiter);
  for (const auto& row : table) {
    // A row with a single empty field, the shape a blank line would have, is refused; a row of two
    // empty fields passes.
    require(!row.empty() && !(row.size() == 1 && row.front().empty()));
  }
  // Writing and rereading use the same detected delimiter, so a difference here comes from the
  // parsing and not from the detection.
  require(CSVParser::rows(quoted(table, delimiter), delimiter) == table);

  testing::CountingRandomSource random;
  for (const auto& candidate : CSVImporter::candidates(bytes, random)) {
    require(text::isValidUtf8(candidate.title) && !candidate.title.empty());
    require(text::isValidUtf8(candidate.value) && !candidate.value.empty());
    require(candidate.tags.size() <= 1);
    for (const auto& tag : candidate.tags) {
      require(text::isValidUtf8(tag) && !tag.empty());
    }
  }
  return 0;
}
