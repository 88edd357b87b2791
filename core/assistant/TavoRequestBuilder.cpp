#include "core/assistant/TavoRequestBuilder.h"

#include <algorithm>

#include "core/text/Unicode.h"

namespace textorra::TavoRequestBuilder {
namespace {

constexpr const char* kBestInstructions =
    "The user's cursor is in `field` of the app `app`. Which entry from `snippets` is the "
    "stored value the user wants to insert there? Use `field`, `nearby_text`, `window_title` "
    "and `url_host` to decide. Pay attention to the hints: similar-sounding entries (for "
    "example different tax numbers) are not interchangeable.";

constexpr const char* kNoneCriterion =
    "No stored entry fits this field; the user wants to type free text or something that is "
    "not in `snippets`.";

constexpr const char* kWantsStoredInstructions =
    "Does `field` expect a fixed personal or business detail (such as an ID or tax number, "
    "phone number, email address, postal address, bank detail or website) rather than "
    "free-form text?";

void writeOptional(nlohmann::json& object, const char* key,
                   const std::optional<std::string>& text) {
  if (text) {
    object[key] = *text;
  }
}

}  // namespace

const nlohmann::json& wantsStoredCriteria() {
  static const nlohmann::json criteria{
      {"true", "The field asks for a fixed detail that a person would copy from their records."},
      {"false",
       "The field asks for free text, a message, a search query, a password or something "
       "situational."},
  };
  return criteria;
}

std::span<const Snippet> offeredSnippets(const std::vector<Snippet>& snippets) {
  return std::span(snippets).first(std::min(snippets.size(), maxSnippetOptions));
}

nlohmann::json snippetList(std::span<const Snippet> offered) {
  nlohmann::json list = nlohmann::json::array();
  for (const Snippet& snippet : offered) {
    nlohmann::json entry{{"id", snippet.id}, {"title", snippet.title}, {"tags", snippet.tags}};
    writeOptional(entry, "hint", snippet.hint);
    list.push_back(std::move(entry));
  }
  return list;
}

nlohmann::json choiceCriteria(std::span<const Snippet> offered) {
  nlohmann::json criteria = nlohmann::json::object();
  for (const Snippet& snippet : offered) {
    criteria[snippet.id] = snippet.hint ? snippet.title + ": " + *snippet.hint : snippet.title;
  }
  criteria[std::string(noneOption)] = kNoneCriterion;
  return criteria;
}

json::EncodeResult body(const InsertionContext& context, const std::vector<Snippet>& snippets,
                        std::string_view model) {
  const std::span<const Snippet> offered = offeredSnippets(snippets);

  nlohmann::json field = nlohmann::json::object();
  writeOptional(field, "label", context.fieldLabel);
  writeOptional(field, "placeholder", context.fieldPlaceholder);
  writeOptional(field, "role", context.fieldRole);

  nlohmann::json state{
      {"app", context.appName},
      {"field", std::move(field)},
      {"snippets", snippetList(offered)},
  };
  writeOptional(state, "window_title", context.windowTitle);
  writeOptional(state, "url_host", context.urlHost);
  if (context.nearbyText) {
    state["nearby_text"] =
        std::string(text::firstGraphemes(*context.nearbyText, InsertionContext::nearbyTextLimit));
  }

  nlohmann::json questions{
      {std::string(bestQuestionID),
       {{"type", "choice"},
        {"instructions", kBestInstructions},
        {"criteria", choiceCriteria(offered)}}},
      {std::string(wantsStoredQuestionID),
       {{"type", "noul"},
        {"instructions", kWantsStoredInstructions},
        {"criteria", wantsStoredCriteria()}}},
  };

  const nlohmann::json request{
      {"model", std::string(model)},
      {"questions", std::move(questions)},
      {"state", std::move(state)},
  };
  return json::encode(request, json::Layout::compact);
}

}  // namespace textorra::TavoRequestBuilder
