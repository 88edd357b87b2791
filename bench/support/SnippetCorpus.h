#pragma once

// Realistic snippet files for the benchmarks: German titles, tags and hints, values with
// placeholders, entries spread over groups. The same count always gives the same file.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace textorra::bench {

// The JSON document of a snippet file with `entryCount` entries.
nlohmann::json makeSnippetFile(std::size_t entryCount);

// The same, as the bytes of a file.
std::string makeSnippetFileBytes(std::size_t entryCount);

}  // namespace textorra::bench
