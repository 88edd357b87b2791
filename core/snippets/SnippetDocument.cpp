#include <nlohmann/json.hpp>

#include "core/json/JsonWrite.h"
#include "core/snippets/Snippet.h"
#include "core/snippets/SnippetJson.h"

namespace textorra {

std::string SnippetDocument::encoded() const {
  // Always the current version, never the one the file was read with.
  nlohmann::json groupList = nlohmann::json::array();
  for (const auto& group : groups) {
    groupList.push_back(encodeSnippetGroup(group));
  }
  nlohmann::json snippetList = nlohmann::json::array();
  for (const auto& snippet : snippets) {
    snippetList.push_back(encodeSnippet(snippet));
  }
  const nlohmann::json file = {
      {"version", currentVersion}, {"groups", groupList}, {"snippets", snippetList}};
  json::EncodeResult result = json::encode(file, json::Layout::pretty);
  if (!result.ok()) {
    throw SnippetEncodingError(result.error);
  }
  return std::move(*result.text);
}

}  // namespace textorra
