#pragma once

// Entries from the CSV, semicolon- or tab-separated export of another text expander. A first
// row that names the content column and one more known column (German or English) is a
// header; without one, the columns are abbreviation, content and label in that order.

#include <stop_token>
#include <string_view>
#include <vector>

#include "core/editor/ImportCandidate.h"
#include "core/seams/RandomSource.h"

namespace textorra::CSVImporter {

// The candidates of the file's rows in file order; never fails. Rows without content are
// skipped; bytes in no known encoding are read leniently. Once `stop` is requested the
// reading ends at the next row, with the candidates found so far.
std::vector<ImportCandidate> candidates(std::string_view bytes, RandomSource& random,
                                        std::stop_token stop = {});

}  // namespace textorra::CSVImporter
