#include "app/editor/ImportSheetModel.h"

#include <algorithm>

namespace textorra::app::editor {

namespace {

bool blankAfterTrimming(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

ImportSheetModel::ImportSheetModel(ImportRequest request, EditorModel& model)
    : request_(std::move(request)),
      model_(model),
      newGroupTitle_(request_.source == ImportSource::csv ? "Import" : "Textersetzungen") {
  for (const ImportCandidate& candidate : request_.candidates) {
    if (!model_.isDuplicate(candidate)) {
      selected_.insert(candidate.id);
    }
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

void ImportSheetModel::setTicked(const Uuid& id, bool ticked) {
  if (ticked) {
    selected_.insert(id);
  } else {
    selected_.erase(id);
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
  if (target_.kind == ImportTarget::Kind::group && !groupExists(target_.groupID)) {
    target_ = ImportTarget::newGroup();
  }
}

std::string ImportSheetModel::importButtonTitle() const {
  if (selected_.size() == 1) {
    return "1 Eintrag importieren";
  }
  return std::to_string(selected_.size()) + " Einträge importieren";
}

bool ImportSheetModel::canImport() const {
  if (selected_.empty()) {
    return false;
  }
  switch (target_.kind) {
    case ImportTarget::Kind::newGroup:
      return !blankAfterTrimming(newGroupTitle_);
    case ImportTarget::Kind::noGroup:
      return true;
    case ImportTarget::Kind::group:
      return groupExists(target_.groupID);
  }
  return false;
}

bool ImportSheetModel::importSelected() {
  if (!canImport()) {
    return false;
  }
  std::vector<ImportCandidate> ticked;
  std::copy_if(request_.candidates.begin(), request_.candidates.end(), std::back_inserter(ticked),
               [&](const ImportCandidate& candidate) { return selected_.contains(candidate.id); });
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
