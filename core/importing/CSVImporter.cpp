#include "core/importing/CSVImporter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <unicode/normalizer2.h>

#include "core/importing/CSVParser.h"
#include "core/importing/ImportCandidates.h"
#include "core/importing/ImportTextDecoding.h"
#include "core/matching/UnicodeFolding.h"
#include "core/text/Unicode.h"

namespace textorra::CSVImporter {
namespace {

constexpr std::array<std::string_view, 5> kAbbreviationNames = {
    "kürzel", "abkürzung", "abbreviation", "shortcut", "trigger"};
constexpr std::array<std::string_view, 8> kContentNames = {
    "inhalt", "content", "snippet", "phrase", "text", "wert", "value", "plain text"};
constexpr std::array<std::string_view, 7> kLabelNames = {
    "bezeichnung", "label", "name", "title", "titel", "description", "beschreibung"};

template <std::size_t N>
bool isIn(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view known : names) {
    if (known == name) {
      return true;
    }
  }
  return false;
}

// A header cell as it is compared with the known names: trimmed of blanks, lower case, and
// composed, so that a decomposed "ü" matches too.
std::string headerName(std::string_view cell) {
  icu::UnicodeString name = folding::lowercase(folding::fromUtf8(text::trimBlanks(cell)));
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* composer = icu::Normalizer2::getNFCInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString composed = composer->normalize(name, status);
    if (U_SUCCESS(status)) {
      name = std::move(composed);
    }
  }
  return folding::toUtf8(name);
}

struct Columns {
  std::size_t content = 1;
  std::optional<std::size_t> abbreviation = 0;
  std::optional<std::size_t> label = 2;
};

// The columns a header row names, or absent when the row is not a header: it must name
// the content and, counting every known cell, at least two columns.
std::optional<Columns> headerColumns(const CSVParser::Row& row) {
  std::optional<std::size_t> content;
  std::optional<std::size_t> abbreviation;
  std::optional<std::size_t> label;
  int known = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const std::string name = headerName(row[i]);
    if (isIn(kContentNames, name)) {
      ++known;
      content = content.value_or(i);
    } else if (isIn(kAbbreviationNames, name)) {
      ++known;
      abbreviation = abbreviation.value_or(i);
    } else if (isIn(kLabelNames, name)) {
      ++known;
      label = label.value_or(i);
    }
  }
  if (!content || known < 2) {
    return std::nullopt;
  }
  return Columns{*content, abbreviation, label};
}

std::optional<std::string_view> cell(const CSVParser::Row& row, std::optional<std::size_t> column) {
  if (!column || *column >= row.size()) {
    return std::nullopt;
  }
  return row[*column];
}

}  // namespace

std::vector<ImportCandidate> candidates(std::string_view bytes, RandomSource& random,
                                        std::stop_token stop) {
  // Most exports are UTF-8 already: they are parsed in place instead of as a copy.
  std::string decoded;
  std::string_view text = bytes;
  if (!text::isValidUtf8(bytes)) {
    decoded = decodeImportedText(bytes);
    text = decoded;
  }
  std::vector<ImportCandidate> found;
  // At most one candidate a line: growing by doubling would hold up to three times as much
  // for a moment.
  found.reserve(static_cast<std::size_t>(std::max(std::count(text.begin(), text.end(), '\n'),
                                                  std::count(text.begin(), text.end(), '\r'))) +
                1);
  bool firstRow = true;
  Columns columns;
  // Row by row: a table of every cell of a large file would take several times its size.
  CSVParser::forEachRow(text, CSVParser::detectDelimiter(text), [&](const CSVParser::Row& row) {
    if (stop.stop_requested()) {
      return false;
    }
    if (firstRow) {
      firstRow = false;
      if (const std::optional<Columns> header = headerColumns(row)) {
        columns = *header;
        return true;
      }
    }
    auto candidate = makeImportCandidate(cell(row, columns.label), cell(row, columns.abbreviation),
                                         cell(row, columns.content).value_or(""), random);
    if (candidate) {
      found.push_back(*std::move(candidate));
    }
    return true;
  });
  return found;
}

}  // namespace textorra::CSVImporter
