#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/JsonWrite.h"
#include "core/snippets/Snippet.h"
#include "core/snippets/SnippetFileWriter.h"
#include "core/snippets/SnippetJson.h"

namespace textorra {
namespace {

// Through a JSON tree, whose checks name the member that cannot be written.
std::string encodedThroughTree(const SnippetDocument& document) {
  nlohmann::json groupList = nlohmann::json::array();
  for (const auto& group : document.groups) {
    groupList.push_back(encodeSnippetGroup(group));
  }
  nlohmann::json snippetList = nlohmann::json::array();
  for (const auto& snippet : document.snippets) {
    snippetList.push_back(encodeSnippet(snippet));
  }
  // Moved in, not listed in braces: an initializer list would copy every entry's object.
  nlohmann::json file = nlohmann::json::object();
  file["version"] = SnippetDocument::currentVersion;
  file["groups"] = std::move(groupList);
  file["snippets"] = std::move(snippetList);
  json::EncodeResult result = json::encode(file, json::Layout::pretty);
  if (!result.ok()) {
    throw SnippetEncodingError(result.error);
  }
  return std::move(*result.text);
}

}  // namespace

std::string SnippetDocument::encoded() const {
  // Always the current version, never the one the file was read with.
  if (std::optional<std::string> bytes = writeSnippetFile(*this)) {
    return std::move(*bytes);
  }
  return encodedThroughTree(*this);
}

}  // namespace textorra
