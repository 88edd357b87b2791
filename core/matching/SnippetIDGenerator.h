#pragma once

// Readable identifiers for new groups and entries, made from their titles:
// "Steuer-Nr. (privat)" → "steuer-nr-privat", "Größe" → "groesse".

#include <set>
#include <string>
#include <string_view>

namespace textorra::SnippetIDGenerator {

// An identifier of "a"–"z", "0"–"9" and single inner hyphens, never empty, neither in
// `existing` nor reserved; a numbered suffix ("-2", "-3", …) makes it unique. The result
// depends only on the arguments, so a caller creating several items adds each new
// identifier to `existing` before the next call.
std::string make(std::string_view from, const std::set<std::string>& existing);

}  // namespace textorra::SnippetIDGenerator
