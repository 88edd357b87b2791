/*
 * Holds the sheet's choices apart from the widgets: one tick and one duplicate mark per candidate,
 * both indexed like the request's candidates, plus the target and the name for a new group. The
 * constructor derives the first ticks from the duplicates the editor model finds. canImport judges
 * the choices, and importSelected asks it again before it passes the ticked candidates to the
 * editor model.
 */
#include "app/editor/ImportSheetModel.h"

#include <algorithm>

namespace textorra::app::editor {

namespace {

// Only spaces and tabs count as blank; an empty text is blank too, as nothing is found in it.
bool blankAfterTrimming(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

// Members are set in the order of the class, so `request_` and `model_` are ready when
// `duplicates_` and the title read them; the parameter `request` is moved from by then. With three
// candidates of which the second is a duplicate, the ticks become true, false, true and the count
// 2.
ImportSheetModel::ImportSheetModel(ImportRequest request, EditorModel& model)
    : request_(std::move(request)),
      model_(model),
      duplicates_(model.duplicates(request_.candidates)),
      newGroupTitle_(request_.source == ImportSource::csv ? "Import" : "Textersetzungen") {
  ticked_.reserve(duplicates_.size());
  for (const bool duplicate : duplicates_) {
    ticked_.push_back(!duplicate);
    tickedCount_ += duplicate ? 0 : 1;
  }
}

std::string ImportSheetModel::heading() const {
  return std::to_string(request_.candidates.size()) + " Einträge aus " +
         std::string(sourceName(request_.source));
}

std::optional<std::string> ImportSheetModel::columnsHint() const {
  if (request_.source != ImportSource::csv) {
    return std::nullopt;
  }
  return "Erkannt werden Spalten wie Kürzel, Inhalt und Bezeichnung (z. B. aus TextExpander "
         "oder aText). Prüf die Vorschau, bevor du importierst.";
}

void ImportSheetModel::setTicked(std::size_t index, bool ticked) {
  // Without this return, setting the same tick twice would count it twice. `index` must be below
  // the number of candidates; it is not checked.
  if (ticked_[index] == ticked) {
    return;
  }
  ticked_[index] = ticked;
  if (ticked) {
    ++tickedCount_;
  } else {
    --tickedCount_;
  }
}

std::vector<ImportSheetModel::TargetOption> ImportSheetModel::targetOptions() const {
  std::vector<TargetOption> options{{"Neue Gruppe", ImportTarget::newGroup()},
                                    {"Ohne Gruppe", ImportTarget::noGroup()}};
  for (const SnippetGroup& group : model_.document().groups) {
    options.push_back({group.title, ImportTarget::group(group.id)});
  }
  return options;
}

bool ImportSheetModel::groupExists(const std::string& id) const {
  const auto& groups = model_.document().groups;
  return std::any_of(groups.begin(), groups.end(),
                     [&](const SnippetGroup& group) { return group.id == id; });
}

void ImportSheetModel::documentChanged() {
  // The marks are found anew, but the ticks stay as the user left them.
  duplicates_ = model_.duplicates(request_.candidates);
  if (target_.kind == ImportTarget::Kind::group && !groupExists(target_.groupID)) {
    target_ = ImportTarget::newGroup();
  }
}

std::string ImportSheetModel::importButtonTitle() const {
  if (tickedCount_ == 1) {
    return "1 Eintrag importieren";
  }
  return std::to_string(tickedCount_) + " Einträge importieren";
}

bool ImportSheetModel::canImport() const {
  if (tickedCount_ == 0) {
    return false;
  }
  switch (target_.kind) {
    case ImportTarget::Kind::newGroup:
      return !blankAfterTrimming(newGroupTitle_);
    case ImportTarget::Kind::noGroup:
      return true;
    case ImportTarget::Kind::group:
      // Looks in the document itself, so a group that was just deleted counts as gone even before
      // documentChanged() has run.
      return groupExists(target_.groupID);
  }
  return false;
}

bool ImportSheetModel::importSelected() {
  if (!canImport()) {
    return false;
  }
  std::vector<ImportCandidate> ticked;
  ticked.reserve(tickedCount_);
  for (std::size_t index = 0; index < request_.candidates.size(); ++index) {
    if (ticked_[index]) {
      ticked.push_back(request_.candidates[index]);
    }
  }
  // The target becomes two optionals, a group's id and a new group's title; at most one of them is
  // set, and neither means no group.
  switch (target_.kind) {
    case ImportTarget::Kind::newGroup:
      model_.importCandidates(ticked, std::nullopt, newGroupTitle_);
      break;
    case ImportTarget::Kind::noGroup:
      model_.importCandidates(ticked, std::nullopt, std::nullopt);
      break;
    case ImportTarget::Kind::group:
      model_.importCandidates(ticked, target_.groupID, std::nullopt);
      break;
  }
  return true;
}

std::string valuePreview(const ImportCandidate& candidate) {
  std::string line;
  // A lower bound only: a line feed is one byte and its replacement five, so "a\nb" grows from 3
  // bytes to 7.
  line.reserve(candidate.value.size());
  for (const char c : candidate.value) {
    if (c == '\n') {
      line += " ⏎ ";
    } else {
      line += c;
    }
  }
  return line;
}

std::optional<std::string> abbreviationLine(const ImportCandidate& candidate) {
  if (candidate.tags.empty()) {
    return std::nullopt;
  }
  std::string line = "Kürzel: ";
  for (std::size_t index = 0; index < candidate.tags.size(); ++index) {
    line += (index == 0 ? "" : ", ") + candidate.tags[index];
  }
  return line;
}

}  // namespace textorra::app::editor
