/*
 * Parses URLs into a queue that one coroutine at a time works off in order. dispatch() starts a
 * run only when none is active; a run suspended while the picker opens finds commands added
 * meanwhile when it continues. After each suspension the weak copy of alive_ is tested before a
 * member is touched, because the dispatcher may be gone by then.
 */
#include "app/shell/UrlCommandDispatcher.h"

#include <optional>
#include <utility>
#include <variant>

namespace textorra::app {

UrlCommandDispatcher::UrlCommandDispatcher(UrlCommandTarget& target) : target_(target) {}

void UrlCommandDispatcher::dispatch(const std::vector<std::string>& urls) {
  for (const std::string& url : urls) {
    if (auto command = AutomationCommand::fromURL(url)) {
      pending_.push_back(std::move(*command));
    }
  }
  if (!running_ && !pending_.empty()) {
    runPending();
  }
}

QCoro::Task<> UrlCommandDispatcher::runPending() {
  // Set before the first suspension, so that a dispatch() arriving while the picker opens only
  // appends to the queue.
  running_ = true;
  while (!pending_.empty()) {
    AutomationCommand command = std::move(pending_.front());
    pending_.pop_front();
    if (const auto* open = std::get_if<AutomationCommand::Open>(&command.value)) {
      std::weak_ptr<const bool> alive = alive_;
      co_await this->open(*open);
      if (alive.expired()) {
        co_return;
      }
    } else if (const auto* choose = std::get_if<AutomationCommand::Choose>(&command.value)) {
      this->choose(*choose);
    } else if (std::holds_alternative<AutomationCommand::Close>(command.value)) {
      target_.closePanel();
    } else {
      target_.openFormFill();
    }
  }
  running_ = false;
}

QCoro::Task<> UrlCommandDispatcher::open(AutomationCommand::Open command) {
  if (target_.isFillingForm()) {
    target_.showToast(std::string(kFormFillRunningMessage));
    co_return;
  }
  if (!target_.isPanelVisible()) {
    std::weak_ptr<const bool> alive = alive_;
    co_await target_.openPanel();
    if (alive.expired()) {
      co_return;
    }
  }
  // Without a query the current search stays as it is; an already visible picker gets the new
  // query without being reopened.
  if (command.query) {
    target_.panelModel().setQuery(*command.query);
  }
}

void UrlCommandDispatcher::choose(const AutomationCommand::Choose& command) {
  if (target_.isFillingForm()) {
    target_.showToast(std::string(kFormFillRunningMessage));
    return;
  }
  PanelModel& model = target_.panelModel();
  // Without a number the selected row is meant; if there is no such snippet, the command does
  // nothing.
  const std::optional<Snippet> snippet =
      command.shortcut ? model.snippet(*command.shortcut) : model.selectedSnippet();
  if (!snippet) {
    return;
  }
  if (target_.involvesProtectedEntry(*snippet)) {
    // Another program must not be able to put a secret into the field: the row waits for
    // the user's Return. Without a number it is the selected row already.
    if (command.shortcut && model.isOpen() && model.questions().empty()) {
      // The number counts from one, the rows from zero: 3 selects row 2.
      model.select(*command.shortcut - 1);
    }
    return;
  }
  target_.choose(*snippet);
}

}  // namespace textorra::app
