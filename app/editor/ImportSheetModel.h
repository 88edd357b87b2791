#pragma once

// What the import sheet shows and does, without widgets: the ticks (at first every
// candidate whose value the document does not hold yet), where the entries go, the group
// name, the texts of the heading and the import button, and the import itself as one
// undoable step of the editor model.

#include <optional>
#include <string>
#include <vector>

#include "app/editor/ImportRequest.h"
#include "core/editor/EditorModel.h"

namespace textorra::app::editor {

// Where the imported entries go. A tagged value, so that no group id can be mistaken for
// "new group" or "no group".
struct ImportTarget {
  enum class Kind { newGroup, noGroup, group };

  Kind kind = Kind::newGroup;
  std::string groupID;  // only for Kind::group

  static ImportTarget newGroup() { return {}; }
  static ImportTarget noGroup() { return {Kind::noGroup, {}}; }
  static ImportTarget group(std::string id) { return {Kind::group, std::move(id)}; }

  bool operator==(const ImportTarget&) const = default;
};

class ImportSheetModel {
 public:
  struct TargetOption {
    std::string title;
    ImportTarget target;
  };

  // `model` must outlive this.
  ImportSheetModel(ImportRequest request, EditorModel& model);

  const ImportRequest& request() const { return request_; }
  // "3 Einträge aus CSV-Datei"
  std::string heading() const;
  // The line about recognised columns, for CSV files only.
  std::optional<std::string> columnsHint() const;

  // By the candidate's place in the request.
  bool isTicked(std::size_t index) const { return ticked_[index]; }
  void setTicked(std::size_t index, bool ticked);
  std::size_t tickedCount() const { return tickedCount_; }
  // Whether the document holds the value of the candidate at `index` already.
  bool isDuplicate(std::size_t index) const { return duplicates_[index]; }

  // "Neue Gruppe", "Ohne Gruppe", then the document's groups in document order.
  std::vector<TargetOption> targetOptions() const;
  const ImportTarget& target() const { return target_; }
  void setTarget(ImportTarget target) { target_ = std::move(target); }
  const std::string& newGroupTitle() const { return newGroupTitle_; }
  void setNewGroupTitle(std::string title) { newGroupTitle_ = std::move(title); }
  bool asksForGroupName() const { return target_.kind == ImportTarget::Kind::newGroup; }
  // After the document changed: the duplicate marks follow it, and a chosen group that is
  // gone falls back to a new group.
  void documentChanged();

  std::string importButtonTitle() const;
  bool canImport() const;
  // Adds the ticked candidates in the request's order as one undo step; false (and
  // nothing changes) when the import button would be disabled.
  bool importSelected();

 private:
  bool groupExists(const std::string& id) const;

  ImportRequest request_;
  EditorModel& model_;
  // One flag per candidate, not a set of ids: a file may bring a million candidates.
  std::vector<bool> ticked_;
  std::size_t tickedCount_ = 0;
  std::vector<bool> duplicates_;
  ImportTarget target_;
  std::string newGroupTitle_;
};

// A candidate's value on one line: each line feed becomes " ⏎ ".
std::string valuePreview(const ImportCandidate& candidate);
// "Kürzel: " and the tags joined with ", "; none without tags.
std::optional<std::string> abbreviationLine(const ImportCandidate& candidate);

}  // namespace textorra::app::editor
