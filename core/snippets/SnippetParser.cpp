#include "core/snippets/SnippetParser.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/JsonDepth.h"
#include "core/json/JsonRead.h"
#include "core/snippets/FastJsonReader.h"
#include "core/snippets/SnippetJson.h"
#include "core/snippets/SnippetStreamBuilder.h"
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

// The number after the first `marker` that is followed by digits in a reader's description.
std::optional<std::int64_t> numberAfter(std::string_view description, std::string_view marker) {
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
    std::int64_t number = 0;
    const auto [next, error] =
        std::from_chars(description.data() + start, description.data() + end, number);
    if (error != std::errc() || next != description.data() + end) {
      return std::nullopt;
    }
    return number;
  }
  return std::nullopt;
}

// The German message for a syntax error at a place in the file, with what went wrong when
// the reader's description tells it.
std::string syntaxMessage(std::optional<std::int64_t> line, std::optional<std::int64_t> column,
                          std::string_view reason) {
  std::string message = "Syntaxfehler";
  if (line) {
    message += " in Zeile " + std::to_string(*line);
    if (column) {
      message += ", Spalte " + std::to_string(*column);
    }
  }
  if (!reason.empty()) {
    message += ": ";
    message += reason;
  }
  return message + ".";
}

std::string_view reasonOf(std::string_view description) {
  if (description.find("unexpected end of input") != std::string_view::npos) {
    return "die Datei endet vorzeitig";
  }
  if (description.find("invalid string") != std::string_view::npos) {
    return "ungültiger Text in Anführungszeichen";
  }
  if (description.find("number overflow") != std::string_view::npos) {
    return "Zahl zu groß";
  }
  if (description.find("unexpected") != std::string_view::npos ||
      description.find("invalid literal") != std::string_view::npos) {
    return "unerwartetes Zeichen";
  }
  return "kein gültiges JSON";
}

SnippetFileError syntaxError(const nlohmann::json::exception& error) {
  const std::string_view description = error.what();
  const std::optional<std::int64_t> line = SnippetParser::lineNumber(description);
  return SnippetFileError(
      syntaxMessage(line, numberAfter(description, "column "), reasonOf(description)), line);
}

// A value the reader took but a snippet file cannot start with: where its first byte stands.
SnippetFileError misplacedValueError(std::string_view bytes) {
  std::int64_t line = 1;
  std::int64_t column = 1;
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
  return SnippetFileError(
      syntaxMessage(line, column, "am Anfang muss ein Objekt oder eine Liste stehen"), line);
}

// Lists and objects nested beyond the bound: where the first level too many opens, counted
// as the JSON reader counts lines and columns.
SnippetFileError nestingError(std::string_view bytes) {
  const std::size_t at = json::firstTooDeep(bytes).value_or(bytes.size());
  const std::string_view before = bytes.substr(0, at);
  const std::size_t lineStart = before.rfind('\n');
  const auto line = static_cast<std::int64_t>(std::count(before.begin(), before.end(), '\n') + 1);
  const auto column =
      static_cast<std::int64_t>(lineStart == std::string_view::npos ? at + 1 : at - lineStart);
  return SnippetFileError(syntaxMessage(line, column,
                                        "tiefer als " + std::to_string(json::kDeepestNesting) +
                                            " Ebenen verschachtelt"),
                          line);
}

// Thrown out of nlohmann's reader at the first list or object too deep, before it is built.
struct NestingTooDeep {};

nlohmann::json parseTree(std::string_view bytes) {
  const nlohmann::json::parser_callback_t stopWhenTooDeep =
      [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        // `depth` counts the levels around the one that opens.
        if (opens && static_cast<std::size_t>(depth) >= json::kDeepestNesting) {
          throw NestingTooDeep{};
        }
        return true;
      };
  try {
    return nlohmann::json::parse(bytes, stopWhenTooDeep);
  } catch (const nlohmann::json::exception& error) {
    throw syntaxError(error);
  } catch (const NestingTooDeep&) {
    throw nestingError(bytes);
  }
}

void requireContainer(const nlohmann::json& root, std::string_view bytes) {
  if (!root.is_object() && !root.is_array()) {
    throw misplacedValueError(bytes);
  }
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

// The same as SnippetParser::snippetKeys().contains(name); a scan of a few short names is
// cheaper than a lookup in the set.
bool isSnippetKey(std::string_view name) {
  static const std::vector<std::string> keys(SnippetParser::snippetKeys().begin(),
                                             SnippetParser::snippetKeys().end());
  return std::find(keys.begin(), keys.end(), name) != keys.end();
}

// Entries are read as they come, before the groups are known; their warnings wait, and
// the group references are checked once the groups have been read.
bool hasTitle(std::string_view title) {
  // A visible ASCII character up front settles it without the Unicode tables.
  if (!title.empty() && title.front() > ' ' && title.front() < '\x7f') {
    return true;
  }
  return !text::trimWhitespace(title).empty();
}

class Reader {
 public:
  explicit Reader(ParsedSnippets& result) : result_(result) {}

  void readGroups(nlohmann::json& root) {
    const auto list = root.find("groups");
    if (list == root.end() || !list->is_array()) {
      return;
    }
    std::size_t position = 0;
    for (auto& element : *list) {
      readGroup(std::move(element), "Gruppe " + std::to_string(++position) + ": ");
    }
  }

  void readSnippet(nlohmann::json&& element) {
    const std::size_t position = ++entries_;
    if (!element.is_object()) {
      warnEntry(entryPrefix(position) + "kein Objekt");
      return;
    }
    reportUnknownMembers(element, SnippetParser::snippetKeys(), [&](const std::string& key) {
      warnEntry(entryPrefix(position) + "unbekanntes Feld " + inQuotes(key));
    });
    readSnippetObject(std::move(element), position);
  }

  // The same for an entry object read as its list of members.
  void readSnippet(JsonMembers&& element) {
    const std::size_t position = ++entries_;
    const SnippetParser::KeySet& known = SnippetParser::snippetKeys();
    const bool allKnown =
        std::all_of(element.members.begin(), element.members.end(),
                    [](const auto& member) { return isSnippetKey(member.first); });
    if (!allKnown) {
      for (std::string_view key : element.sortedNames()) {
        if (!known.contains(key)) {
          warnEntry(entryPrefix(position) + "unbekanntes Feld " + inQuotes(key));
        }
      }
    }
    readSnippetObject(std::move(element), position);
  }

  // Call after readGroups and the last readSnippet.
  void finishSnippets() {
    std::size_t warning = 0;
    for (std::size_t index = 0; index < result_.snippets.size(); ++index) {
      const AcceptedEntry& accepted = accepted_[index];
      for (; warning < accepted.warningsSoFar; ++warning) {
        warn(std::move(entryWarnings_[warning]));
      }
      Snippet& snippet = result_.snippets[index];
      if (snippet.group && !groupIDs_.contains(*snippet.group)) {
        warn(entryPrefix(accepted.position) + "Gruppe " + inQuotes(*snippet.group) +
             " gibt es nicht, Eintrag steht in „Ohne Gruppe“");
        snippet.group.reset();
      }
    }
    for (; warning < entryWarnings_.size(); ++warning) {
      warn(std::move(entryWarnings_[warning]));
    }
  }

 private:
  struct AcceptedEntry {
    std::size_t position;       // counting from 1
    std::size_t warningsSoFar;  // entry warnings up to and including this entry's
  };

  static std::string entryPrefix(std::size_t position) {
    return "Eintrag " + std::to_string(position) + ": ";
  }

  void warn(std::string text) { result_.warnings.push_back(std::move(text)); }
  void warnEntry(std::string text) { entryWarnings_.push_back(std::move(text)); }

  void readGroup(nlohmann::json&& element, const std::string& prefix) {
    if (element.is_object()) {
      reportUnknownMembers(element, SnippetParser::groupKeys(), [&](const std::string& key) {
        warn(prefix + "unbekanntes Feld " + inQuotes(key));
      });
    }
    SnippetGroup group;
    try {
      group = decodeSnippetGroup(std::move(element));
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

  // An entry object whose unknown members have been reported.
  template <typename Object>
  void readSnippetObject(Object&& element, std::size_t position) {
    // Built only for a warning: nearly every entry has none.
    const auto prefix = [position] { return entryPrefix(position); };
    Snippet snippet;
    try {
      snippet = decodeSnippet(std::move(element));
    } catch (const SnippetDecodingError& error) {
      warnEntry(prefix() + SnippetParser::describe(error));
      return;
    }
    if (!SnippetParser::isValidID(snippet.id)) {
      warnEntry(prefix() + "ungültige id " + inQuotes(snippet.id) + kAllowedIDCharacters);
      return;
    }
    if (SnippetParser::reservedIDs().contains(snippet.id)) {
      warnEntry(prefix() + "id " + inQuotes(snippet.id) + " ist reserviert");
      return;
    }
    if (!hasTitle(snippet.title)) {
      warnEntry(prefix() + "Titel fehlt");
      return;
    }
    if (!snippetIDs_.insert(snippet.id).second) {
      warnEntry(prefix() + "id " + inQuotes(snippet.id) + " doppelt, wird ignoriert");
      return;
    }
    result_.snippets.push_back(std::move(snippet));
    accepted_.push_back(AcceptedEntry{position, entryWarnings_.size()});
  }

  ParsedSnippets& result_;
  SnippetParser::KeySet groupIDs_;
  SnippetParser::KeySet snippetIDs_;
  std::size_t entries_ = 0;
  std::vector<std::string> entryWarnings_;
  std::vector<AcceptedEntry> accepted_;
};

// Everything but the entries, which the reader has already taken.
void readRest(nlohmann::json& root, ParsedSnippets& result, Reader& reader) {
  result.version = versionOf(root);
  reportUnknownMembers(root, SnippetParser::topLevelKeys(), [&](const std::string& key) {
    result.warnings.push_back("Unbekanntes Feld " + inQuotes(key) +
                              " wird beim Speichern nicht übernommen");
  });
  reader.readGroups(root);
  reader.finishSnippets();
}

// The snippets list of a top-level value that is known to be an object or a list.
nlohmann::json& snippetList(nlohmann::json& root) {
  if (!root.is_object()) {
    throw SnippetFileError(kNotASnippetFile);
  }
  const auto snippets = root.find("snippets");
  if (snippets == root.end() || !snippets->is_array()) {
    throw SnippetFileError(kNotASnippetFile);
  }
  return *snippets;
}

// Reads the whole tree first; for files the streaming reader cannot take.
ParsedSnippets parseWholeTree(std::string_view bytes) {
  nlohmann::json root = parseTree(bytes);
  requireContainer(root, bytes);
  nlohmann::json& snippets = snippetList(root);
  ParsedSnippets result;
  Reader reader(result);
  for (auto& element : snippets) {
    reader.readSnippet(std::move(element));
  }
  readRest(root, result, reader);
  return result;
}

// The rest of a file whose entries the reader has taken as they came.
ParsedSnippets finishStream(nlohmann::json& root, std::string_view bytes, ParsedSnippets& result,
                            Reader& reader) {
  requireContainer(root, bytes);
  snippetList(root);
  readRest(root, result, reader);
  return std::move(result);
}

}  // namespace

ParsedSnippets SnippetParser::parse(std::string_view bytes) {
  {
    nlohmann::json root;
    ParsedSnippets result;
    Reader reader(result);
    SnippetStreamBuilder builder(
        root, [&reader](nlohmann::json& entry) { reader.readSnippet(std::move(entry)); },
        [&reader](JsonMembers& entry) { reader.readSnippet(std::move(entry)); });
    if (readJsonEvents(bytes, builder)) {
      return finishStream(root, bytes, result, reader);
    }
    if (builder.sawTooDeep()) {
      throw nestingError(bytes);
    }
    if (builder.sawRepeatedList()) {
      return parseWholeTree(bytes);
    }
  }
  // Read again from the start with nlohmann: its errors and number rules are the file's.
  nlohmann::json root;
  ParsedSnippets result;
  Reader reader(result);
  SnippetStreamBuilder builder(
      root, [&reader](nlohmann::json& entry) { reader.readSnippet(std::move(entry)); },
      [&reader](JsonMembers& entry) { reader.readSnippet(std::move(entry)); });
  try {
    nlohmann::json::sax_parse(bytes, &builder);
  } catch (const nlohmann::json::exception& error) {
    throw syntaxError(error);
  }
  if (builder.sawTooDeep()) {
    throw nestingError(bytes);
  }
  if (builder.sawRepeatedList()) {
    return parseWholeTree(bytes);
  }
  return finishStream(root, bytes, result, reader);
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
  return numberAfter(description, "line ");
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
