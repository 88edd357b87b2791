#include "app/forms/FormFiller.h"

#include <memory>
#include <utility>

#include "core/text/Unicode.h"
#include "platform/system/Pause.h"

namespace textorra::app {

namespace {

using platform::Accessibility;
using platform::AXElement;
using platform::AXRange;

// A character count that may be unknown.
struct Count {
  std::optional<std::int64_t> characters;
};

// The field's character count; never its text.
std::optional<std::int64_t> characterCount(Accessibility& ax, const AXElement& field) {
  const platform::AXResult count = ax.copyAttribute(field, "AXNumberOfCharacters");
  return count.ok() ? platform::integerValue(*count.value) : std::nullopt;
}

// Selects the field's whole text so that the paste replaces it; an empty field is pasted
// into at its caret. Gives the count the field had before the paste.
std::optional<std::int64_t> selectAll(Accessibility& ax, const AXElement& field) {
  auto length = characterCount(ax, field);
  const std::optional<std::int64_t> before = length;
  if (!length) {
    const platform::AXResult value = ax.copyAttribute(field, "AXValue");
    if (const auto text =
            value.ok() ? platform::valueAs<std::string>(*value.value) : std::nullopt) {
      // Offsets count characters here, as the count does.
      length = static_cast<std::int64_t>(text::codePoints(*text).size());
    }
  }
  if (length && *length >= 1) {
    ax.setAttribute(field, "AXSelectedTextRange", AXRange{0, *length});
  }
  return before;
}

// Whether the target's focused element is the field, and when it is, its whole text
// selected; gives the count the field had before the paste. None when another element has
// the focus.
std::optional<Count> selectIfFocused(Accessibility& ax, const AXElement& field, pid_t pid) {
  const platform::AXResult focused = ax.copyAttribute(ax.application(pid), "AXFocusedUIElement");
  const auto element = focused.ok() ? platform::valueAs<AXElement>(*focused.value) : std::nullopt;
  if (!element || !(*element == field)) {
    return std::nullopt;
  }
  return Count{selectAll(ax, field)};
}

// About as many calls as the focus check and the selection make, for the backend's wait.
constexpr int kSelectingCalls = 3;

// Focuses the field. Started before the pause that lets the field take the focus, so the
// round trip to the application runs during the pause instead of adding to it.
QCoro::Task<> focus(platform::AccessibilityReads& reads, AXElement field) {
  auto request =
      reads.read([field](Accessibility& ax) { return ax.setAttribute(field, "AXFocused", true); });
  co_await std::move(request);
}

}  // namespace

FormFiller::FormFiller(platform::AccessibilityReads& reads, platform::Workspace& workspace,
                       platform::KeyStrokePoster& keys, Scheduler& scheduler)
    : reads_(reads), workspace_(workspace), keys_(keys), scheduler_(scheduler) {}

QCoro::Task<std::vector<std::string>> FormFiller::fill(std::vector<Item> items,
                                                       platform::RunningApplication target,
                                                       ClipboardSwap swap) {
  std::vector<std::string> filled;
  if (items.empty()) {
    co_return filled;
  }
  const auto finished = std::make_shared<platform::PauseInterruption>();
  finished_ = finished;
  runningSwap_ = swap;
  pendingToken_.reset();
  workspace_.activate(target);
  co_await platform::pause(scheduler_, activationPause, finished.get());

  std::optional<ClipboardToken> token;
  for (Item& item : items) {
    // Keystrokes go to the active window: once that is no longer the target's, Ctrl+V
    // would paste the text somewhere else.
    if (finished->isInterrupted() || !workspace_.isActive(target)) {
      break;
    }
    // Every read and task is named before it is awaited: g++ 12 destroys temporaries of a
    // co_await twice.
    auto focusing = focus(reads_, item.element);
    co_await platform::pause(scheduler_, focusPause, finished.get());
    co_await std::move(focusing);

    // One read for both steps (each read waits for the event loop twice), and one request
    // for all their calls (each request waits for the backend's thread).
    auto focusedAndSelected = reads_.read([field = item.element, pid = target.processIdentifier](
                                              Accessibility& ax) -> std::optional<Count> {
      // Shared: the steps may outlive a request the backend stopped waiting for.
      const auto selected = std::make_shared<std::optional<Count>>();
      const bool answered = ax.inOneRequest(
          [selected, field, pid](Accessibility& direct) {
            *selected = selectIfFocused(direct, field, pid);
          },
          kSelectingCalls);
      return answered ? *selected : std::nullopt;
    });
    const std::optional<Count> selected = co_await std::move(focusedAndSelected);
    if (finished->isInterrupted()) {
      break;
    }
    if (!selected) {
      continue;
    }
    const std::optional<std::int64_t> before = selected->characters;
    // The user may have switched windows while the field took the focus: Ctrl+V goes to
    // whichever window is active now.
    if (!workspace_.isActive(target)) {
      break;
    }

    // A broken entry's stray bytes would reach each application differently, or not at all.
    const std::string text =
        text::isValidUtf8(item.text) ? item.text : text::decodeUtf8Lossy(item.text);
    // Handing the previous token on keeps the user's own clipboard as the one to restore.
    token = swap.put(text, item.concealed, token);
    pendingToken_ = token;
    if (!keys_.post(platform::VirtualKey::v, platform::ModifierFlag::command)) {
      // The keyboard map cannot type Ctrl+V: no field after this one would get its text
      // either.
      break;
    }
    co_await platform::pause(scheduler_, pastePause, finished.get());

    // Ctrl+V may have gone nowhere (a read-only field, a window that lost the keyboard):
    // only a changed count shows that the text arrived.
    // A busy application may still be fetching the clipboard: a count that has not
    // changed yet is asked again a few times before the field counts as not reached.
    for (int look = 0; look <= lateLooks; ++look) {
      if (look > 0) {
        co_await platform::pause(scheduler_, lateLookPause, finished.get());
      }
      auto count = reads_.read(
          [field = item.element](Accessibility& ax) { return characterCount(ax, field); });
      const std::optional<std::int64_t> after = co_await std::move(count);
      if (after && after != before && (before || *after > 0)) {
        filled.push_back(std::move(item.fieldId));
        break;
      }
    }
  }

  if (!finished->isInterrupted()) {
    co_await platform::pause(scheduler_, restorePause, finished.get());
  }
  // An interrupted fill has had its clipboard given back already.
  if (token && !finished->isInterrupted()) {
    swap.restoreIfUnchanged(*token);
  }
  if (finished_ == finished) {
    runningSwap_.reset();
    pendingToken_.reset();
  }
  co_return filled;
}

void FormFiller::finishPending() {
  if (runningSwap_ && pendingToken_) {
    runningSwap_->restoreIfUnchanged(*pendingToken_);
  }
  runningSwap_.reset();
  pendingToken_.reset();
  // Interrupting resumes a waiting fill right here; it sees it and ends.
  if (const auto finished = std::exchange(finished_, nullptr)) {
    finished->interrupt();
  }
}

}  // namespace textorra::app
