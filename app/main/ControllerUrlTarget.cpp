#include "app/main/ControllerUrlTarget.h"

#include <algorithm>
#include <utility>

#include "app/context/Awaiting.h"
#include "core/placeholders/PlaceholderEngine.h"

namespace textorra::app {
namespace {

bool isProtected(const Snippet& snippet) {
  return snippet.sensitive || snippet.storage == SnippetStorage::keychain;
}

}  // namespace

bool involvesProtectedEntry(const Snippet& snippet, const std::vector<Snippet>& entries) {
  if (isProtected(snippet)) {
    return true;
  }
  // The question walk follows pulled-in entries exactly as expansion does (depth, circles)
  // and asks the lookup for each one it reaches.
  bool pullsInProtected = false;
  const SnippetValueLookup lookup = [&](std::string_view id) -> std::optional<std::string> {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [id](const Snippet& entry) { return entry.id == id; });
    if (found == entries.end()) {
      return std::nullopt;
    }
    if (isProtected(*found)) {
      pullsInProtected = true;
      return std::nullopt;
    }
    return found->value;
  };
  PlaceholderEngine::questions(snippet.value, lookup);
  return pullsInProtected;
}

ControllerUrlTarget::ControllerUrlTarget(AppController& controller, Scheduler& scheduler,
                                         std::function<void(const std::string&)> showToast)
    : controller_(controller), scheduler_(scheduler), showToast_(std::move(showToast)) {}

QCoro::Task<> ControllerUrlTarget::openPanel() {
  controller_.openPanel();
  co_await CallbackAwaitable<bool>([this](CallbackAwaitable<bool>::Deliver deliver) {
    // The controller may report at once; the task goes on from the event loop.
    controller_.whenOpened(
        [this, deliver = std::move(deliver)] { scheduler_.post([deliver] { deliver(true); }); });
  });
}

void ControllerUrlTarget::openFormFill() {
  controller_.openFormFill();
}

bool ControllerUrlTarget::involvesProtectedEntry(const Snippet& snippet) const {
  return app::involvesProtectedEntry(snippet, controller_.store().snippets());
}

}  // namespace textorra::app
