#pragma once

// Saves the editor's document 0.6 s after its last change while it is dirty. The editor
// window holds one while it is open; destroying it cancels a pending save.

#include "core/editor/EditorModel.h"
#include "core/seams/Scheduler.h"

namespace textorra {

class EditorAutosave {
 public:
  static constexpr double delaySeconds = 0.6;

  // Starts a first run at once, so edits left unsaved while the window was closed are
  // tried again. `model` and `scheduler` must outlive this object.
  EditorAutosave(EditorModel& model, Scheduler& scheduler);
  EditorAutosave(const EditorAutosave&) = delete;
  EditorAutosave& operator=(const EditorAutosave&) = delete;
  ~EditorAutosave();

 private:
  void restart();

  EditorModel& model_;
  Scheduler& scheduler_;
  // The document value the pending run belongs to: an edit that changes nothing does not
  // restart the wait.
  EditorDocument runDocument_;
  ScheduledWork pending_;
  Connection documentConnection_;
};

}  // namespace textorra
