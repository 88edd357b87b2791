#pragma once

// The state of one form fill, shown and edited by the form-fill panel: a row per field with
// its proposed or chosen entry and tick, the assistant's status, the answers to the
// entries' questions and a message per ticked row whose text cannot be produced. Rows the
// user changed are never overridden by a later assistant answer. Main thread only; the
// caller hands in everything that reads the system (values from the keyring, the time).

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assistant/FormContext.h"
#include "core/formfill/FormFillPlan.h"
#include "core/formfill/FormFillRow.h"
#include "core/matching/SnippetIndex.h"
#include "core/matching/TavoThresholds.h"
#include "core/observe/Property.h"
#include "core/placeholders/PlaceholderContext.h"
#include "core/services/ClipboardSwap.h"
#include "core/snippets/Snippet.h"
#include "core/tavo/TavoTypes.h"

namespace textorra {

// Thrown by a resolver (and carried in a lookup's error) while an entry's value is still
// being read from the keyring, away from the main thread. Its row is neither fillable nor
// wrong yet: the caller checks the rows again once the value has arrived.
class ValueNotReadYet : public std::exception {
 public:
  const char* what() const noexcept override { return "value not read yet"; }
  // A lookup's error carries its text for the user; this one never reaches the user.
  std::string userMessage() const { return what(); }
};

class FormFillModel {
 public:
  // An entry's template text: its value, or for a keychain entry the secret. Throws
  // SnippetValueError when the secret is missing, ValueNotReadYet while it is being read,
  // or another exception when it cannot be read.
  using Resolver = std::function<std::string(const Snippet&)>;

  // `snippets`: every entry that may be proposed, in store order, prepared for search and
  // shared with whoever keeps it up to date (it must not change while the model lives);
  // `lookup` reads the values of entries pulled in by "{{snippet:…}}" and must be callable.
  // Starts with keyword proposals, nothing ticked.
  FormFillModel(FormContext form, std::shared_ptr<const SnippetIndex> snippets,
                TavoThresholds thresholds, SnippetLookup lookup);
  FormFillModel(const FormFillModel&) = delete;
  FormFillModel& operator=(const FormFillModel&) = delete;

  const FormContext& form() const { return form_; }
  const SnippetIndex& snippets() const { return *index_; }
  const TavoThresholds& thresholds() const { return thresholds_; }

  const std::vector<FormFillRow>& rows() const { return rows_.get(); }
  const TavoStatus& tavoStatus() const { return tavoStatus_.get(); }
  const std::map<std::string, std::string>& answers() const { return answers_.get(); }
  // Field id → why its ticked entry cannot be filled; recomputed by checkValues.
  const std::map<std::string, std::string>& rowErrors() const { return rowErrors_.get(); }

  Signal<std::vector<FormFillRow>>& rowsChanged() { return rows_.changed; }
  Signal<TavoStatus>& tavoStatusChanged() { return tavoStatus_.changed; }
  Signal<std::map<std::string, std::string>>& answersChanged() { return answers_.changed; }
  Signal<std::map<std::string, std::string>>& rowErrorsChanged() { return rowErrors_.changed; }

  void setTavoStatus(TavoStatus status) { tavoStatus_.set(std::move(status)); }
  void setAnswers(std::map<std::string, std::string> answers) { answers_.set(std::move(answers)); }
  // One answer, by question text; always notifies.
  void setAnswer(const std::string& question, std::string answer);
  void removeAnswer(const std::string& question);

  // Takes the assistant's proposals for every row the user has not changed.
  void applyTavo(const std::map<std::string, TavoSuggestion>& answers);

  // Sets the row's entry (none clears it) and ticks it exactly when an entry is given. A
  // field id that no row has changes nothing.
  void choose(const std::optional<std::string>& snippetID, std::string_view fieldID);
  // Ticks or unticks the row; a row without entry stays unticked.
  void setSelected(bool selected, std::string_view fieldID);

  std::size_t selectedCount() const;
  // Ticked rows without a message in rowErrors.
  std::size_t fillableCount() const;
  // Values that were being read have arrived: the rows are announced again, so that
  // whoever shows them checks them and asks their questions anew.
  void valuesArrived();

  // The questions of the ticked rows' entries in row order, each once. They come from the
  // resolved template text, so a keychain entry asks its questions like any other; an entry
  // that cannot be resolved asks none (its row has a message after checkValues).
  std::vector<std::string> questions(const Resolver& resolve) const;

  // Recomputes rowErrors for the ticked rows; the resolved texts are not kept. A row whose
  // value is still being read gets no message.
  void checkValues(const Resolver& resolve);

  // One plan per ticked row with a known entry, in row order: the expanded text, or the
  // message why that field is skipped. `now` in seconds since 2001-01-01, `timeZone` an
  // IANA id, `clipboard` the user's clipboard before filling: a text that takes it while it
  // is concealed is concealed too. Nothing while a value it needs is still being read: plan
  // again once it has arrived.
  std::optional<std::vector<FormFillPlan>> plannedFills(
      double now, const std::string& timeZone, const std::optional<ClipboardText>& clipboard,
      const Resolver& resolve) const;

 private:
  // The ticked rows with the first entry of their id, in row order.
  std::vector<std::pair<const FormFillRow*, const Snippet*>> selectedSnippets() const;
  const Snippet* snippet(std::string_view id) const;
  template <typename Edit>
  void editRow(std::string_view fieldID, Edit&& edit);

  FormContext form_;
  std::shared_ptr<const SnippetIndex> index_;
  TavoThresholds thresholds_;
  SnippetLookup lookup_;
  Property<std::vector<FormFillRow>> rows_;
  Property<TavoStatus> tavoStatus_{TavoStatus::idle()};
  Property<std::map<std::string, std::string>> answers_;
  Property<std::map<std::string, std::string>> rowErrors_;
  std::set<std::string, std::less<>> touched_;
};

}  // namespace textorra
