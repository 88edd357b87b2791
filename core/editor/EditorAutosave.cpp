/*
 * Each change of the document's content cancels the scheduled save and starts a new wait, so a
 * quick burst of edits ends in one save.
 */
#include "core/editor/EditorAutosave.h"

namespace textorra {

EditorAutosave::EditorAutosave(EditorModel& model, Scheduler& scheduler)
    : model_(model), scheduler_(scheduler), runDocument_(model.document()) {
  documentConnection_ = model_.documentChanged().connect([this](const EditorDocument& document) {
    if (!(document == runDocument_)) {
      runDocument_ = document;
      restart();
    }
  });
  restart();
}

EditorAutosave::~EditorAutosave() {
  pending_.cancel();
}

void EditorAutosave::restart() {
  pending_.cancel();
  pending_ = {};
  // Checked after the cancel, so undoing back to the saved state leaves no save scheduled.
  if (!model_.isDirty()) {
    return;
  }
  pending_ = scheduler_.schedule(delaySeconds, [this] { model_.save(); });
}

}  // namespace textorra
