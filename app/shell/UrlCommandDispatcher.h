#pragma once

// Carries out the commands that other programs send as URLs of the application's own
// scheme (textorra://open?query=…, choose?n=…, close, fill) on the controller.

#include <QCoroTask>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/UrlCommandTarget.h"
#include "core/services/AutomationCommand.h"

namespace textorra::app {

class UrlCommandDispatcher {
 public:
  // `target` must outlive the dispatcher.
  explicit UrlCommandDispatcher(UrlCommandTarget& target);
  UrlCommandDispatcher(const UrlCommandDispatcher&) = delete;
  UrlCommandDispatcher& operator=(const UrlCommandDispatcher&) = delete;

  // Carries out the commands of `urls` in their order, after those of earlier calls; a
  // URL that is not a command is skipped. A command waits until an `open` before it has
  // opened the picker's session.
  //
  // Never inserts a protected entry by itself: a `choose` of a masked or keyring entry
  // (or one that pulls such an entry in, or one that takes the user's clipboard while that
  // is concealed) only selects its row, and the user's Return inserts it. While a form is being
  // filled, `open` and `choose` only show the toast kFormFillRunningMessage, since the fill's
  // keystrokes would otherwise land in the picker.
  void dispatch(const std::vector<std::string>& urls);

 private:
  QCoro::Task<> runPending();
  QCoro::Task<> open(AutomationCommand::Open command);
  void choose(const AutomationCommand::Choose& command);

  UrlCommandTarget& target_;
  std::deque<AutomationCommand> pending_;
  bool running_ = false;
  // Tells a command run suspended in openPanel() whether the dispatcher still exists.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace textorra::app
