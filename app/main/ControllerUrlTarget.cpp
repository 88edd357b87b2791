#include "app/main/ControllerUrlTarget.h"

#include <algorithm>
#include <utility>

#include "core/placeholders/Concealment.h"
#include "core/placeholders/PlaceholderEngine.h"
#include "platform/system/CallbackAwaitable.h"

namespace textorra::app {
bool involvesProtectedEntry(const Snippet& snippet, const std::vector<Snippet>& entries,
                            const std::function<bool()>& clipboardIsConcealed) {
  if (isProtected(snippet)) {
    return true;
  }
  // The question walk follows pulled-in entries exactly as expansion does (depth, circles)
  // and asks the lookup for each one it reaches.
  bool pullsInProtected = false;
  std::vector<Snippet> pulledIn;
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
    pulledIn.push_back(*found);
    return found->value;
  };
  PlaceholderEngine::questions(snippet.value, lookup);
  return pullsInProtected || (takesClipboard(snippet.value, pulledIn) && clipboardIsConcealed());
}

ControllerUrlTarget::ControllerUrlTarget(AppController& controller, Scheduler& scheduler,
                                         std::function<void(const std::string&)> showToast)
    : controller_(controller), scheduler_(scheduler), showToast_(std::move(showToast)) {}

QCoro::Task<> ControllerUrlTarget::openPanel() {
  controller_.openPanel();
  co_await platform::CallbackAwaitable<bool>(
      [this](platform::CallbackAwaitable<bool>::Deliver deliver) {
        // The controller may report at once; the task goes on from the event loop.
        controller_.whenOpened([this, deliver = std::move(deliver)] {
          scheduler_.post([deliver] { deliver(true); });
        });
      });
}

void ControllerUrlTarget::openFormFill() {
  controller_.openFormFill();
}

bool ControllerUrlTarget::involvesProtectedEntry(const Snippet& snippet) const {
  return app::involvesProtectedEntry(snippet, controller_.store().snippets(), [this] {
    // The clipboard the insertion would take: the user's, also while a paste is pending.
    const std::optional<ClipboardText> clipboard = controller_.inserter().originalClipboardText();
    return clipboard && clipboard->concealed;
  });
}

}  // namespace textorra::app
