/*
 * Builds the window's German strings from plain values, so that every wording rule sits apart from
 * the widgets. Texts with optional pieces collect them first and leave the separators to joined(),
 * which lets callers pass a blank instead of testing for it. Texts with a number go through
 * count(), which picks singular or plural.
 */
#include "app/forms/FormFillTexts.h"

#include <optional>
#include <vector>

#include "app/panel/PanelTexts.h"

namespace textorra::app {

namespace {

// The separator is added once something has been written, so blanks leave no stray dot: "", "hat
// schon Inhalt", "" gives just "hat schon Inhalt".
std::string joined(const std::vector<std::string>& parts) {
  std::string result;
  for (const std::string& part : parts) {
    if (part.empty()) {
      continue;
    }
    if (!result.empty()) {
      result += " · ";
    }
    result += part;
  }
  return result;
}

// Exactly 1 takes the singular; 0 takes the plural, as in "0 Felder ausfüllen".
std::string count(std::size_t number, const char* one, const char* many) {
  return number == 1 ? std::string("1 ") + one : std::to_string(number) + " " + many;
}

}  // namespace

std::string formFillTexts::title(std::size_t rowCount, const std::string& appName) {
  return count(rowCount, "Feld in ", "Felder in ") + appName;
}

std::string formFillTexts::subtitle(const FormContext& form, const TavoStatus& status) {
  std::vector<std::string> parts;
  // An empty host or title says nothing: the other one, or nothing, stands in its place.
  if (form.urlHost && !form.urlHost->empty()) {
    parts.push_back(*form.urlHost);
  } else if (form.windowTitle) {
    // An empty window title may be added here, as joined() drops it again.
    parts.push_back(*form.windowTitle);
  }
  if (form.wasCapped) {
    parts.push_back("nur die ersten " + std::to_string(FormContext::maxFields) + " Felder");
  }
  switch (status.kind()) {
    case TavoStatus::Kind::skipped:
      // The reason is dereferenced untested: a skipped status must carry one.
      parts.push_back("Ohne Tavo: " + std::string(userMessage(*status.skipReason())));
      break;
    case TavoStatus::Kind::failed:
      parts.push_back("Ohne Tavo: " + status.error()->userMessage());
      break;
    case TavoStatus::Kind::loading:
      parts.emplace_back("Tavo ordnet die Felder zu …");
      break;
    case TavoStatus::Kind::idle:
    case TavoStatus::Kind::done:
      break;
  }
  return joined(parts);
}

std::string formFillTexts::fillButton(std::size_t fillableCount) {
  return count(fillableCount, "Feld ausfüllen", "Felder ausfüllen");
}

std::string formFillTexts::fieldName(const FormField& field) {
  if (field.label) {
    return *field.label;
  }
  if (field.placeholder) {
    return *field.placeholder;
  }
  return "Feld ohne Beschriftung";
}

std::string formFillTexts::detail(const FormField& field, const Snippet* snippet) {
  return joined({field.section.value_or(""), field.hasValue ? "hat schon Inhalt" : "",
                 snippet != nullptr ? panelTexts::detailLine(std::nullopt, *snippet) : ""});
}

formFillTexts::Badge formFillTexts::badge(const FormFillRow& row) {
  switch (row.source) {
    case FormFillRow::Source::tavo: {
      if (!row.probability) {
        return {};
      }
      const auto percent = panelTexts::badgePercent(*row.probability);
      // An absent percentage must be tested before it is dereferenced. Both ends count as valid,
      // so 0 and 100 show a badge while 101 shows none.
      if (!percent || *percent < 0 || *percent > 100) {
        return {};
      }
      return {Badge::Kind::tavo, *percent};
    }
    case FormFillRow::Source::local:
      return {Badge::Kind::keyword, 0};
    case FormFillRow::Source::none:
      return {};
  }
  return {};
}

std::string formFillTexts::badgeText(std::int64_t percent) {
  return std::to_string(percent) + " %";
}

}  // namespace textorra::app
