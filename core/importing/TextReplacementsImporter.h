#pragma once

// Text replacements (an abbreviation and the phrase it expands to) from the database
// another desktop keeps them in, or from an exported property list (XML or binary): an
// array of dictionaries with the strings "shortcut" and "phrase". Each entry becomes a
// candidate without label, titled by the phrase's first line, tagged with its abbreviation.

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/editor/ImportCandidate.h"
#include "core/importing/ImportError.h"
#include "core/seams/RandomSource.h"

namespace textorra::TextReplacementsImporter {

// Where that desktop keeps the database, below the user's home folder.
std::filesystem::path defaultDatabasePath(const std::filesystem::path& home);

// The entries not marked deleted, in the order of their keys. The file is opened read-only
// and never changed. Throws ImportError: cannotOpen when the file is missing or SQLite
// cannot open it, unreadable with the reason in German (SQLite's message as its cause) when
// the entries cannot be read in full.
std::vector<ImportCandidate> candidatesFromDatabase(const std::filesystem::path& database,
                                                    RandomSource& random);

// Throws ImportError unreadable when the bytes are no property list of that shape.
std::vector<ImportCandidate> candidatesFromPlist(std::string_view bytes, RandomSource& random);

}  // namespace textorra::TextReplacementsImporter
