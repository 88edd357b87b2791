// snippets.json is edited by hand, so the parser sees any bytes at all. Whatever it
// accepts must keep the document's rules, and what the writer makes of it must read back
// unchanged and without a single warning, or the next save would lose something. Nothing
// it accepts nests deeper than the bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/json/JsonDepth.h"
#include "core/snippets/Snippet.h"
#include "core/snippets/SnippetParser.h"
#include "core/text/Unicode.h"

namespace {

using textorra::ParsedSnippets;
using textorra::SnippetParser;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void checkAccepted(const ParsedSnippets& parsed) {
  std::set<std::string, std::less<>> groupIDs;
  for (const auto& group : parsed.groups) {
    require(SnippetParser::isValidID(group.id));
    require(groupIDs.insert(group.id).second);
  }
  std::set<std::string, std::less<>> snippetIDs;
  for (const auto& snippet : parsed.snippets) {
    require(SnippetParser::isValidID(snippet.id));
    require(!SnippetParser::reservedIDs().contains(snippet.id));
    require(snippetIDs.insert(snippet.id).second);
    require(!textorra::text::trimWhitespace(snippet.title).empty());
    require(!snippet.group || groupIDs.contains(*snippet.group));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParsedSnippets parsed;
  try {
    parsed = SnippetParser::parse(bytes);
  } catch (const textorra::SnippetFileError& error) {
    require(!error.message.empty());
    require(textorra::text::isValidUtf8(error.message));
    // The readers' own count of levels and the scan that places the refusal agree.
    if (error.message.ends_with(" Ebenen verschachtelt.")) {
      require(textorra::json::firstTooDeep(bytes).has_value());
    }
    return 0;
  }
  require(!textorra::json::firstTooDeep(bytes));
  checkAccepted(parsed);
  // The fast reader refuses a byte-order mark, which nlohmann skips: with one in front, the
  // same file goes through nlohmann alone and must read the same.
  if (!bytes.starts_with("\xEF\xBB\xBF")) {
    require(SnippetParser::parse("\xEF\xBB\xBF" + std::string(bytes)) == parsed);
  }
  for (const auto& warning : parsed.warnings) {
    require(textorra::text::isValidUtf8(warning));
  }

  // The writer never writes a keychain entry's value; everything else comes back as it was.
  textorra::SnippetDocument expected = parsed.document();
  for (auto& snippet : expected.snippets) {
    if (snippet.storage == textorra::SnippetStorage::keychain) {
      snippet.value.clear();
    }
  }
  const std::string written = parsed.document().encoded();
  const ParsedSnippets reread = SnippetParser::parse(written);
  require(reread.warnings.empty());
  require(reread.version == textorra::SnippetDocument::currentVersion);
  require(reread.document() == expected);
  require(reread.document().encoded() == written);
  return 0;
}
