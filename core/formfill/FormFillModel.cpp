/*
 * Holds the rows of one form fill and turns the ticked ones into texts to write. Rows start from
 * FormFillPolicy; user edits go through editRow, which records the field so that applyTavo keeps
 * that row. selectedSnippets pairs ticked rows with their entries, and questions, checkValues and
 * plannedFills each walk those pairs and resolve the entries anew through resolveValue. Answers
 * must be stored before planning, because plannedFills expands with those held at that moment.
 */
#include "core/formfill/FormFillModel.h"

#include <algorithm>
#include <exception>

#include "core/formfill/FormFillPolicy.h"
#include "core/placeholders/Concealment.h"
#include "core/placeholders/PlaceholderEngine.h"
#include "core/store/SnippetStoreErrors.h"

namespace textorra {
namespace {

// The resolved template text, or the message why there is none, or neither while the
// value is still being read.
struct Resolution {
  std::optional<std::string> text;
  std::string message;
  bool waiting = false;
};

// Turns the resolver's exceptions into data, so one unreadable entry does not stop the loop over
// the other rows. ValueNotReadYet is itself a std::exception, so its handler has to stand before
// the general one; otherwise a value still on its way would be reported as an error.
Resolution resolveValue(const FormFillModel::Resolver& resolve, const Snippet& snippet) {
  try {
    return {resolve(snippet), {}};
  } catch (const ValueNotReadYet&) {
    return {std::nullopt, {}, true};
  } catch (const SnippetValueError& error) {
    return {std::nullopt, error.userMessage()};
  } catch (const std::exception& error) {
    return {std::nullopt, error.what()};
  }
}

}  // namespace

// rows_ is built from the members because the parameters have been moved from by then. This relies
// on form_, index_ and thresholds_ being declared before rows_ in the class. The index must not be
// null, as it is dereferenced here.
FormFillModel::FormFillModel(FormContext form, std::shared_ptr<const SnippetIndex> snippets,
                             TavoThresholds thresholds, SnippetLookup lookup)
    : form_(std::move(form)),
      index_(std::move(snippets)),
      thresholds_(thresholds),
      lookup_(std::move(lookup)),
      rows_(FormFillPolicy::rows(form_, std::nullopt, *index_, thresholds_)) {}

void FormFillModel::setAnswer(const std::string& question, std::string answer) {
  answers_.edit([&](auto& answers) { answers[question] = std::move(answer); });
}

void FormFillModel::removeAnswer(const std::string& question) {
  answers_.edit([&](auto& answers) { answers.erase(question); });
}

void FormFillModel::applyTavo(const std::map<std::string, TavoSuggestion>& answers) {
  std::vector<FormFillRow> fresh = FormFillPolicy::rows(form_, answers, *index_, thresholds_);
  const std::vector<FormFillRow>& current = rows_.get();
  // Both lists come from the same form_ in field order, so equal positions mean the same field.
  for (std::size_t index = 0; index < fresh.size() && index < current.size(); ++index) {
    if (touched_.contains(current[index].id())) {
      fresh[index] = current[index];
    }
  }
  rows_.set(std::move(fresh));
}

template <typename Edit>
void FormFillModel::editRow(std::string_view fieldID, Edit&& edit) {
  const auto& rows = rows_.get();
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const FormFillRow& row) { return row.id() == fieldID; });
  if (found == rows.end()) {
    return;
  }
  const auto position = static_cast<std::size_t>(found - rows.begin());
  // Any edit marks the row, unticking included, so a later applyTavo keeps it as the user left it.
  touched_.emplace(fieldID);
  rows_.edit([&](std::vector<FormFillRow>& all) { edit(all[position]); });
}

void FormFillModel::choose(const std::optional<std::string>& snippetID, std::string_view fieldID) {
  editRow(fieldID, [&](FormFillRow& row) {
    row.snippetID = snippetID;
    // The probability belonged to the assistant's proposal and says nothing about an entry the
    // user picked.
    row.probability.reset();
    row.isSelected = snippetID.has_value();
  });
}

void FormFillModel::setSelected(bool selected, std::string_view fieldID) {
  editRow(fieldID,
          [&](FormFillRow& row) { row.isSelected = selected && row.snippetID.has_value(); });
}

void FormFillModel::valuesArrived() {
  rows_.edit([](std::vector<FormFillRow>&) {});
}

std::size_t FormFillModel::selectedCount() const {
  return static_cast<std::size_t>(std::count_if(
      rows_->begin(), rows_->end(), [](const FormFillRow& row) { return row.isSelected; }));
}

std::size_t FormFillModel::fillableCount() const {
  return static_cast<std::size_t>(std::count_if(
      rows_->begin(), rows_->end(),
      [&](const FormFillRow& row) { return row.isSelected && !rowErrors_->contains(row.id()); }));
}

const Snippet* FormFillModel::snippet(std::string_view id) const {
  std::optional<std::size_t> first;
  // Several entries may share an id, and the order of the visits is not relied on: positions 7
  // then 3 give min(7, 7) = 7, then min(7, 3) = 3.
  index_->forEachPosition(
      id, [&](std::size_t position) { first = std::min(first.value_or(position), position); });
  return first ? &(*index_)[*first].snippet() : nullptr;
}

// The pointers lead into rows_ and the index, so the pairs must be used before rows_ changes. A
// ticked row whose entry id the index does not know is left out, and so gets neither a message nor
// a plan.
std::vector<std::pair<const FormFillRow*, const Snippet*>> FormFillModel::selectedSnippets() const {
  std::vector<std::pair<const FormFillRow*, const Snippet*>> pairs;
  for (const FormFillRow& row : rows_.get()) {
    if (!row.isSelected || !row.snippetID) {
      continue;
    }
    if (const Snippet* found = snippet(*row.snippetID)) {
      pairs.emplace_back(&row, found);
    }
  }
  return pairs;
}

std::vector<std::string> FormFillModel::questions(const Resolver& resolve) const {
  // Questions never fail: an entry that cannot be read contributes none.
  const SnippetValueLookup valueLookup = [this](std::string_view id) -> std::optional<std::string> {
    return lookup_(id).value();
  };
  std::vector<std::string> all;
  std::set<std::string, std::less<>> seen;
  for (const auto& [row, snippet] : selectedSnippets()) {
    const Resolution value = resolveValue(resolve, *snippet);
    if (!value.text) {
      continue;
    }
    for (std::string& question : PlaceholderEngine::questions(*value.text, valueLookup)) {
      // The insert copies the text, which leaves the question intact to be moved into the result.
      if (seen.insert(question).second) {
        all.push_back(std::move(question));
      }
    }
  }
  return all;
}

void FormFillModel::checkValues(const Resolver& resolve) {
  std::map<std::string, std::string> errors;
  for (const auto& [row, snippet] : selectedSnippets()) {
    Resolution value = resolveValue(resolve, *snippet);
    if (!value.text && !value.waiting) {
      errors[row->id()] = std::move(value.message);
    }
  }
  // Replaces the whole map, so messages of rows since unticked or now readable disappear.
  rowErrors_.set(std::move(errors));
}

std::optional<std::vector<FormFillPlan>> FormFillModel::plannedFills(
    double now, const std::string& timeZone, const std::optional<ClipboardText>& clipboard,
    const Resolver& resolve) const {
  // One context serves all rows, so every field is expanded with the same time, clipboard and
  // answers.
  const PlaceholderContext context{
      now, timeZone, clipboard ? std::optional<std::string>(clipboard->text) : std::nullopt,
      answers_.get(), lookup_};
  const bool clipboardConcealed = clipboard && clipboard->concealed;
  std::vector<FormFillPlan> plans;
  // Every row is gone through even once one waits, so that all the values still missing are
  // asked for at once.
  bool waiting = false;
  for (const auto& [row, snippet] : selectedSnippets()) {
    const Resolution value = resolveValue(resolve, *snippet);
    if (value.waiting) {
      waiting = true;
      continue;
    }
    if (!value.text) {
      plans.push_back(
          FormFillPlan{row->id(), FormFillError::value(value.message), isProtected(*snippet)});
      continue;
    }
    ExpansionResult expanded = PlaceholderEngine::expand(*value.text, context);
    if (const Expansion* expansion = expanded.expansion()) {
      std::vector<Snippet> pulledIn;
      for (const std::string& used : expansion->usedSnippetIDs) {
        if (const Snippet* entry = this->snippet(used)) {
          pulledIn.push_back(*entry);
        }
      }
      plans.push_back(
          FormFillPlan{row->id(), *expansion,
                       concealsText(*snippet, *value.text, pulledIn, clipboardConcealed)});
    } else if (const LookupError* error = expanded.lookupError();
               error != nullptr && error->as<ValueNotReadYet>() != nullptr) {
      // The row's own entry was readable, but one it pulls in is still being read, so the row
      // waits instead of getting a message.
      waiting = true;
    } else {
      plans.push_back(FormFillPlan{row->id(), FormFillError::value(expanded.userMessage()),
                                   isProtected(*snippet)});
    }
  }
  // With three ticked rows and only the second waiting, the plans for the first and third are
  // dropped, so the caller never gets a partial list.
  if (waiting) {
    return std::nullopt;
  }
  return plans;
}

}  // namespace textorra
