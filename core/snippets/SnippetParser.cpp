#include "core/snippets/SnippetParser.h"

#include <charconv>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "core/json/JsonRead.h"
#include "core/snippets/SnippetJson.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

const char* const kNotASnippetFile = "Erwartet ein Objekt mit dem Feld \"snippets\" (Liste).";
const char* const kAllowedIDCharacters = " (erlaubt: a-z, 0-9, _ und -)";

std::string inQuotes(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

// Where the first non-blank byte stands, for a value the reader took but a snippet file
// cannot start with.
std::string misplacedValueDescription(std::string_view bytes) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (const char byte : bytes) {
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if (byte == ' ' || byte == '\t' || byte == '\r') {
      ++column;
    } else {
      break;
    }
  }
  return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
         ": syntax error while parsing value - expected '{' or '[' at the top level";
}

nlohmann::json readJson(std::string_view bytes) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::exception& error) {
    // The description may quote the offending bytes; keep it displayable.
    const std::string description = text::decodeUtf8Lossy(error.what());
    throw SnippetFileError(description, SnippetParser::lineNumber(description));
  }
  if (!root.is_object() && !root.is_array()) {
    const std::string description = misplacedValueDescription(bytes);
    throw SnippetFileError(description, SnippetParser::lineNumber(description));
  }
  return root;
}

// Any "version" that is not an integer within 64 bits counts as the first format.
std::int64_t versionOf(const nlohmann::json& root) {
  return json::ObjectReader(root, "").integer("version").value.value_or(1);
}

// nlohmann keeps object members sorted by their UTF-8 bytes, which is code-point order.
template <typename Report>
void reportUnknownMembers(const nlohmann::json& object, const SnippetParser::KeySet& known,
                          Report report) {
  for (const auto& [key, member] : object.items()) {
    if (!known.contains(key)) {
      report(key);
    }
  }
}

class Reader {
 public:
  explicit Reader(ParsedSnippets& result) : result_(result) {}

  void readGroups(const nlohmann::json& root) {
    const auto list = root.find("groups");
    if (list == root.end() || !list->is_array()) {
      return;
    }
    std::size_t position = 0;
    for (const auto& element : *list) {
      readGroup(element, "Gruppe " + std::to_string(++position) + ": ");
    }
  }

  void readSnippets(const nlohmann::json& list) {
    std::size_t position = 0;
    for (const auto& element : list) {
      readSnippet(element, "Eintrag " + std::to_string(++position) + ": ");
    }
  }

 private:
  void warn(std::string text) { result_.warnings.push_back(std::move(text)); }

  void readGroup(const nlohmann::json& element, const std::string& prefix) {
    if (element.is_object()) {
      reportUnknownMembers(element, SnippetParser::groupKeys(), [&](const std::string& key) {
        warn(prefix + "unbekanntes Feld " + inQuotes(key));
      });
    }
    SnippetGroup group;
    try {
      group = decodeSnippetGroup(element);
    } catch (const SnippetDecodingError&) {
      warn(prefix + "braucht \"id\" und \"title\"");
      return;
    }
    if (!SnippetParser::isValidID(group.id)) {
      warn(prefix + "ungültige id " + inQuotes(group.id) + kAllowedIDCharacters);
      return;
    }
    if (!groupIDs_.insert(group.id).second) {
      warn(prefix + "id " + inQuotes(group.id) + " doppelt, wird ignoriert");
      return;
    }
    result_.groups.push_back(std::move(group));
  }

  void readSnippet(const nlohmann::json& element, const std::string& prefix) {
    if (!element.is_object()) {
      warn(prefix + "kein Objekt");
      return;
    }
    reportUnknownMembers(element, SnippetParser::snippetKeys(), [&](const std::string& key) {
      warn(prefix + "unbekanntes Feld " + inQuotes(key));
    });
    Snippet snippet;
    try {
      snippet = decodeSnippet(element);
    } catch (const SnippetDecodingError& error) {
      warn(prefix + SnippetParser::describe(error));
      return;
    }
    if (!SnippetParser::isValidID(snippet.id)) {
      warn(prefix + "ungültige id " + inQuotes(snippet.id) + kAllowedIDCharacters);
      return;
    }
    if (SnippetParser::reservedIDs().contains(snippet.id)) {
      warn(prefix + "id " + inQuotes(snippet.id) + " ist reserviert");
      return;
    }
    if (text::trimWhitespace(snippet.title).empty()) {
      warn(prefix + "Titel fehlt");
      return;
    }
    if (!snippetIDs_.insert(snippet.id).second) {
      warn(prefix + "id " + inQuotes(snippet.id) + " doppelt, wird ignoriert");
      return;
    }
    if (snippet.group && !groupIDs_.contains(*snippet.group)) {
      warn(prefix + "Gruppe " + inQuotes(*snippet.group) +
           " gibt es nicht, Eintrag steht in „Ohne Gruppe“");
      snippet.group.reset();
    }
    result_.snippets.push_back(std::move(snippet));
  }

  ParsedSnippets& result_;
  SnippetParser::KeySet groupIDs_;
  SnippetParser::KeySet snippetIDs_;
};

}  // namespace

ParsedSnippets SnippetParser::parse(std::string_view bytes) {
  const nlohmann::json root = readJson(bytes);
  if (!root.is_object()) {
    throw SnippetFileError(kNotASnippetFile);
  }
  const auto snippets = root.find("snippets");
  if (snippets == root.end() || !snippets->is_array()) {
    throw SnippetFileError(kNotASnippetFile);
  }

  ParsedSnippets result;
  result.version = versionOf(root);
  reportUnknownMembers(root, topLevelKeys(), [&](const std::string& key) {
    result.warnings.push_back("Unbekanntes Feld " + inQuotes(key) +
                              " wird beim Speichern nicht übernommen");
  });
  Reader reader(result);
  reader.readGroups(root);
  reader.readSnippets(*snippets);
  return result;
}

const SnippetParser::KeySet& SnippetParser::reservedIDs() {
  static const KeySet ids{"none"};
  return ids;
}

const SnippetParser::KeySet& SnippetParser::topLevelKeys() {
  static const KeySet keys{"version", "groups", "snippets"};
  return keys;
}

const SnippetParser::KeySet& SnippetParser::groupKeys() {
  static const KeySet keys{"id", "title"};
  return keys;
}

const SnippetParser::KeySet& SnippetParser::snippetKeys() {
  static const KeySet keys{"id", "title", "tags", "hint", "group", "value", "sensitive", "storage"};
  return keys;
}

bool SnippetParser::isValidID(std::string_view id) {
  if (id.empty()) {
    return false;
  }
  for (const char c : id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

std::optional<std::int64_t> SnippetParser::lineNumber(std::string_view description) {
  constexpr std::string_view marker = "line ";
  for (std::size_t at = description.find(marker); at != std::string_view::npos;
       at = description.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    std::size_t end = start;
    while (end < description.size() && description[end] >= '0' && description[end] <= '9') {
      ++end;
    }
    if (end == start) {
      continue;
    }
    std::int64_t line = 0;
    const auto [next, error] =
        std::from_chars(description.data() + start, description.data() + end, line);
    if (error != std::errc() || next != description.data() + end) {
      return std::nullopt;
    }
    return line;
  }
  return std::nullopt;
}

std::string SnippetParser::describe(const SnippetDecodingError& error) {
  switch (error.kind()) {
    case SnippetDecodingError::Kind::wrongType:
      return "falscher Typ bei " + inQuotes(error.pathText());
    case SnippetDecodingError::Kind::missingMember:
      return "Feld " + inQuotes(error.pathText()) + " fehlt";
    case SnippetDecodingError::Kind::dataCorrupted:
    case SnippetDecodingError::Kind::valueMissing:
      return error.description();
  }
  return error.description();
}

}  // namespace textorra
