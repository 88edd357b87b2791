#pragma once

// What the editor tells about saving: the one problem to report (outside change, a file
// error, parser warnings, a failed save, in that order), the status bar's state and the
// window's subtitle. Entries waiting for a title are no problem: the rest is saved.

#include <optional>
#include <string>
#include <vector>

#include "core/editor/GroupFilter.h"
#include "core/snippets/SnippetParser.h"

namespace textorra::app::editor {

struct SaveInputs {
  bool hasExternalChange = false;
  std::optional<SnippetFileError> fileError;
  std::vector<std::string> warnings;
  EditorSaveStatus status;
  bool documentIsEmpty = false;
  // Entries not written because their title is blank.
  std::size_t heldBack = 0;
};

struct SaveProblem {
  std::string title;
  std::string detail;
  // Only an outside change can be resolved by taking the file's contents.
  bool offersReload = false;

  bool operator==(const SaveProblem&) const = default;
};

enum class SaveState { problem, saving, waitingForTitle, saved };

std::optional<SaveProblem> saveProblem(const SaveInputs& inputs);
SaveState saveState(const SaveInputs& inputs);
// The status bar's text for saveState(inputs).
std::string saveStateText(const SaveInputs& inputs);
// Empty when there is nothing to say.
std::string saveSubtitle(const SaveInputs& inputs);

}  // namespace textorra::app::editor
