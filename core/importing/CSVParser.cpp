/*
 * Splits delimited text in one pass over its bytes, carrying a quoted flag and a growing field and
 * row. The delimiter is chosen separately from the first record, and the caller passes it to the
 * row reader. forEachRow does the splitting and hands out a reference to its own row, which the
 * callback may empty by moving; rows is that same pass with a callback that collects.
 */
#include "core/importing/CSVParser.h"

#include <array>

namespace textorra::CSVParser {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<char, 3> kDelimiters = {',', ';', '\t'};

std::string_view withoutByteOrderMark(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

bool isLineBreak(char c) {
  return c == '\n' || c == '\r';
}

}  // namespace

char detectDelimiter(std::string_view text) {
  text = withoutByteOrderMark(text);
  std::array<int, kDelimiters.size()> counts{};
  bool fieldStart = true;
  bool quoted = false;
  for (char c : text) {
    // Quotes count only at the start of a field or to close one; a doubled quote inside
    // closes it, so the rest of that field is scanned as if unquoted.
    if (c == '"' && (fieldStart || quoted)) {
      quoted = !quoted;
      fieldStart = false;
      continue;
    }
    if (quoted) {
      continue;
    }
    if (isLineBreak(c)) {
      break;
    }
    fieldStart = false;
    for (std::size_t i = 0; i < kDelimiters.size(); ++i) {
      if (c == kDelimiters[i]) {
        ++counts[i];
        fieldStart = true;
      }
    }
  }
  // For "a;b,c;d" the counts are 1, 2 and 0, so index 1, the semicolon, wins.
  std::size_t best = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    if (counts[i] > counts[best]) {
      best = i;
    }
  }
  return kDelimiters[best];
}

Table rows(std::string_view text, char delimiter) {
  Table table;
  forEachRow(text, delimiter, [&table](Row& row) {
    table.push_back(std::move(row));
    return true;
  });
  return table;
}

void forEachRow(std::string_view text, char delimiter, const std::function<bool(Row&)>& take) {
  text = withoutByteOrderMark(text);
  Row row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        // What follows a closing quote still belongs to this field.
        quoted = false;
      }
    } else if (c == '"' && field.empty()) {
      // Only an empty field can open quotes, so the mark in 5" stays as text.
      quoted = true;
    } else if (c == delimiter) {
      row.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is emptied before the next cell grows
      // in it.
      field.clear();
    } else if (isLineBreak(c)) {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      row.push_back(std::move(field));
      field.clear();
      const bool blankLine = row.size() == 1 && row.front().empty();
      if (!blankLine && !take(row)) {
        return;
      }
      row.clear();
    } else {
      field += c;
    }
  }
  // Covers a last record without a line break: "a," gives "a" and an empty cell, while text ending
  // in a break adds no row.
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    take(row);
  }
}

}  // namespace textorra::CSVParser
