#include "core/assistant/FormRequestBuilder.h"

#include <nlohmann/json.hpp>

#include "core/assistant/TavoRequestBuilder.h"

namespace textorra::FormRequestBuilder {
namespace {

std::string choiceInstructions(std::string_view id) {
  std::string text = "The user wants to fill the form field with id `";
  text += id;
  text +=
      "` (see `fields`) in the app `app`. Which entry from `snippets` is the stored value that "
      "belongs in this field? Use the field's `label`, `placeholder` and `section`, the other "
      "fields, `window_title` and `url_host` to decide. Similar-sounding entries (for example "
      "different tax numbers) are not interchangeable. The same entry may fit several fields. "
      "An entry fits only if its whole content belongs in the field: a complete postal address "
      "does not fit a field that asks only for the street, postal code or city, and a text "
      "block does not fit a field for a code, a name or a comment. `role` AXTextField is a "
      "single line, AXTextArea allows several lines. If in doubt, answer `none`.";
  return text;
}

std::string storedInstructions(std::string_view id) {
  std::string text = "Does the form field with id `";
  text += id;
  text +=
      "` (see `fields`) expect a fixed personal or business detail (such as an ID or tax "
      "number, phone number, email address, postal address, bank detail or website) rather "
      "than free-form text?";
  return text;
}

void writeOptional(nlohmann::json& object, const char* key,
                   const std::optional<std::string>& text) {
  if (text) {
    object[key] = *text;
  }
}

nlohmann::json fieldReference(const FormField& field) {
  nlohmann::json object{{"has_value", field.hasValue}, {"id", field.id}};
  writeOptional(object, "label", field.label);
  writeOptional(object, "placeholder", field.placeholder);
  writeOptional(object, "role", field.role);
  writeOptional(object, "section", field.section);
  return object;
}

}  // namespace

std::vector<FormField> askedFields(const FormContext& form) {
  std::vector<FormField> asked;
  for (const FormField& field : form.fields) {
    if (field.hasUsableText()) {
      asked.push_back(field);
    }
  }
  return asked;
}

QuestionIDs questionIDs(const FormField& field) {
  return {field.id, storedQuestionID(field.id)};
}

std::string storedQuestionID(std::string_view fieldID) {
  return std::string(fieldID) + "_stored";
}

json::EncodeResult body(const FormContext& form, const std::vector<Snippet>& snippets,
                        std::string_view model) {
  const std::span<const Snippet> offered = TavoRequestBuilder::offeredSnippets(snippets);
  const std::vector<FormField> asked = askedFields(form);

  nlohmann::json fields = nlohmann::json::array();
  for (const FormField& field : asked) {
    fields.push_back(fieldReference(field));
  }
  nlohmann::json state{
      {"app", form.appName},
      {"fields", std::move(fields)},
      {"snippets", TavoRequestBuilder::snippetList(offered)},
  };
  writeOptional(state, "window_title", form.windowTitle);
  writeOptional(state, "url_host", form.urlHost);

  const nlohmann::json criteria = TavoRequestBuilder::choiceCriteria(offered);
  nlohmann::json questions = nlohmann::json::object();
  for (const FormField& field : asked) {
    const QuestionIDs ids = questionIDs(field);
    questions[ids.choice] = {
        {"type", "choice"},
        {"instructions", choiceInstructions(field.id)},
        {"criteria", criteria},
    };
    questions[ids.stored] = {
        {"type", "noul"},
        {"instructions", storedInstructions(field.id)},
        {"criteria", TavoRequestBuilder::wantsStoredCriteria()},
    };
  }

  const nlohmann::json request{
      {"model", std::string(model)},
      {"questions", std::move(questions)},
      {"state", std::move(state)},
  };
  return json::encode(request, json::Layout::compact);
}

}  // namespace textorra::FormRequestBuilder
