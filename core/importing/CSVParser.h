#pragma once

// The dialect of comma-, semicolon- and tab-separated exports: which delimiter a file uses,
// and its rows of cells. Line breaks are a line feed, a carriage return, or both in that
// order; a cell in double quotes may hold delimiters, line breaks and doubled quotes. Cells
// are not trimmed.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace textorra::CSVParser {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// The most frequent of comma, semicolon and tab outside quotes in the first record (a tie
// goes to the earlier of the three); a comma when there is none. A leading byte-order mark
// is ignored.
char detectDelimiter(std::string_view text);

// The rows of `text` (UTF-8) split at `delimiter`. Blank lines are dropped; a leading
// byte-order mark is ignored; a quote left open runs to the end of the text.
Table rows(std::string_view text, char delimiter);

// The same rows handed to `take` one at a time, in order, so that a large file is never
// held as a whole table; stops early when `take` returns false.
void forEachRow(std::string_view text, char delimiter, const std::function<bool(Row&)>& take);

}  // namespace textorra::CSVParser
