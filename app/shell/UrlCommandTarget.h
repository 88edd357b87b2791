#pragma once

#include <QCoroTask>
#include <string>
#include <string_view>

#include "core/picker/PanelModel.h"
#include "core/snippets/Snippet.h"

namespace textorra::app {

// The toast of a picker request that arrives while a form is being filled.
inline constexpr std::string_view kFormFillRunningMessage = "Formular wird gerade ausgefüllt …";

// What URL commands need of the application controller. Main thread only.
class UrlCommandTarget {
 public:
  virtual ~UrlCommandTarget() = default;

  // Whether a form is being filled at the moment.
  virtual bool isFillingForm() const = 0;
  virtual void showToast(const std::string& message) = 0;

  // Whether the picker window exists and is shown.
  virtual bool isPanelVisible() const = 0;
  // Opens the picker for the field in front; the task ends once its session is open (or
  // opening gave up).
  virtual QCoro::Task<> openPanel() = 0;
  virtual void closePanel() = 0;
  virtual void openFormFill() = 0;

  // Inserts `snippet` as a choice in the picker does (asking its questions first); does
  // nothing unless a session is open and no questions are pending.
  virtual void choose(const Snippet& snippet) = 0;
  // Whether inserting `snippet` would put a protected value into the field: it is masked
  // or kept in the keyring itself, or pulls such an entry in through a placeholder, or
  // takes the user's clipboard while that is concealed.
  virtual bool involvesProtectedEntry(const Snippet& snippet) const = 0;

  // The picker's rows, selection and search.
  virtual PanelModel& panelModel() = 0;
};

}  // namespace textorra::app
