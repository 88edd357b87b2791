#include "app/insert/Inserter.h"

#include <utility>

#include "core/text/Unicode.h"

namespace textorra::app {

namespace {

using platform::PauseInterruption;
using platform::RunningApplication;
namespace VirtualKey = platform::VirtualKey;

// The target gets a moment to take the keyboard before Ctrl+V, and to insert the text it
// fetched before the arrows come.
constexpr double kPasteDelay = 0.06;
constexpr double kCursorDelay = 0.04;
// How long the paste waits for the target to fetch the text after Ctrl+V: 2 s in polls
// 10 ms apart. A busy desktop delays the fetch by hundreds of milliseconds; a target that
// has not fetched by the end gets its arrows and the user's clipboard back as if it had.
constexpr int kFetchPolls = 200;
constexpr double kFetchPollInterval = 0.01;
// The target may read the clipboard more than once while it handles Ctrl+V, so the user's
// clipboard goes back only well after its first fetch.
constexpr double kRestoreDelay = 0.6;
// How long a paste waits, after its first delay, for the target's window to become the
// active one: 25 polls, 10 ms apart.
constexpr int kActivationPolls = 25;
constexpr double kActivationPollInterval = 0.01;
// How long the active window may take to answer that it still handles its events: 250 ms
// in polls 2 ms apart, since a window that handles its events answers within a few.
constexpr int kAnswerPolls = 125;
constexpr double kAnswerPollInterval = 0.002;
// A protected value left on the clipboard for the user to paste stays only this long, so
// that it does not linger there and the user's own clipboard comes back.
constexpr double kConcealedHold = 30;
constexpr std::string_view kConcealedHoldNotice =
    " Geschützter Wert: nach 30 Sekunden kommt deine vorherige Zwischenablage zurück.";

}  // namespace

Inserter::Inserter(ClipboardSwap swap, platform::KeyStrokePoster& keys,
                   platform::Workspace& workspace, Scheduler& scheduler)
    : swap_(swap),
      keys_(keys),
      workspace_(workspace),
      scheduler_(scheduler),
      finished_(std::make_shared<PauseInterruption>()) {}

Inserter::~Inserter() {
  // The tasks refer to this object: they must end before it goes.
  finishPending();
}

void Inserter::insert(std::string_view text, bool concealed,
                      const std::optional<RunningApplication>& into, bool canPaste,
                      std::size_t cursorBack, std::string_view clipboardNotice,
                      std::optional<PasteKey> pasteKey) {
  // The clipboard offers the text as UTF-8; a broken entry's stray bytes would reach each
  // application differently, or not at all.
  const std::string valid =
      text::isValidUtf8(text) ? std::string(text) : text::decodeUtf8Lossy(text);
  ClipboardToken token = swap_.put(valid, concealed, pendingToken_);
  if (into && canPaste && pasteKey && !workspace_.isTerminated(*into)) {
    pendingToken_ = token;
    // Not kept: the task runs to its end by itself, or until finishPending(). Started
    // before the target is brought back, so that its first delay counts from the clipboard
    // write: bringing the target back and asking it for an answer take round trips to the
    // X server that would otherwise add to the delay.
    auto ping = std::make_shared<std::uint64_t>(0);
    paste(std::move(token), *into, cursorBack, *pasteKey, concealed, std::string(clipboardNotice),
          finished_, ping);
    if (!workspace_.isActive(*into)) {
      workspace_.activate(*into);
    }
    // A window that does not handle its events would take Ctrl+V only once it recovers,
    // when the user's clipboard is back, and paste that instead of the text. Asked now,
    // its answer is in by the end of the first delay instead of adding a round trip after
    // it.
    *ping = workspace_.ping(*into);
    return;
  }
  // The text stays on the clipboard for the user to paste.
  pendingToken_ = token;
  leaveOnClipboard(token, concealed, std::string(clipboardNotice));
}

std::optional<ClipboardText> Inserter::originalClipboardText() {
  return swap_.originalText(pendingToken_);
}

bool Inserter::post(platform::VirtualKeyCode key, platform::ModifierFlags flags) {
  return keys_.post(key, flags);
}

void Inserter::finishPending() {
  if (pendingToken_) {
    swap_.restoreIfUnchanged(*pendingToken_);
    pendingToken_.reset();
  }
  // Interrupting resumes the waiting tasks right here; each sees it and ends. The
  // restore above has already settled the clipboard.
  const auto finished = std::exchange(finished_, std::make_shared<PauseInterruption>());
  finished->interrupt();
}

QCoro::Task<> Inserter::paste(ClipboardToken token, RunningApplication target,
                              std::size_t cursorBack, PasteKey pasteKey, bool concealed,
                              std::string notice, std::shared_ptr<PauseInterruption> finished,
                              std::shared_ptr<const std::uint64_t> ping) {
  co_await platform::pause(scheduler_, kPasteDelay, finished.get());
  if (finished->isInterrupted()) {
    co_return;
  }
  // Typed into whatever window has the keyboard instead, Ctrl+V would paste the text (a
  // protected value, perhaps) in the wrong place.
  for (int poll = 0; !workspace_.isActive(target); ++poll) {
    if (workspace_.isTerminated(target)) {
      // Nobody is left to paste into: the paste is over, as if it had been typed.
      giveBack(token);
      co_return;
    }
    if (poll == kActivationPolls) {
      notReacting(token, target);
      co_return;
    }
    co_await platform::pause(scheduler_, kActivationPollInterval, finished.get());
    if (finished->isInterrupted()) {
      co_return;
    }
  }
  for (int poll = 0; !workspace_.answered(*ping); ++poll) {
    if (workspace_.isTerminated(target)) {
      giveBack(token);
      co_return;
    }
    if (poll == kAnswerPolls) {
      notReacting(token, target);
      co_return;
    }
    co_await platform::pause(scheduler_, kAnswerPollInterval, finished.get());
    if (finished->isInterrupted()) {
      co_return;
    }
  }
  // A window that went away counts as answered; Ctrl+V would reach whatever window took
  // the keyboard after it.
  if (workspace_.isTerminated(target)) {
    giveBack(token);
    co_return;
  }
  // Counted before the stroke: a clipboard manager's fetch of the text is not the target's.
  const std::optional<std::int64_t> fetchesBefore = swap_.pasteboard().fetchCount();
  if (!post(pasteKey.key, pasteKey.flags)) {
    // Nothing was typed (the keyboard map cannot type the paste key): the text stays for
    // the user to paste, and the clipboard is not given back over it.
    leaveOnClipboard(token, concealed, notice);
    co_return;
  }

  // The target fetches the text when it handles the stroke, which on a busy desktop may
  // be long after it: arrows before that would move the caret before the text arrives,
  // and the user's clipboard given back before that would be pasted instead.
  for (int poll = 0;
       fetchesBefore && swap_.pasteboard().fetchCount() == fetchesBefore && poll < kFetchPolls;
       ++poll) {
    co_await platform::pause(scheduler_, kFetchPollInterval, finished.get());
    if (finished->isInterrupted()) {
      co_return;
    }
  }

  if (cursorBack > 0) {
    co_await platform::pause(scheduler_, kCursorDelay, finished.get());
    if (finished->isInterrupted()) {
      co_return;
    }
    // The text is inserted by now; arrows for another window would only move its caret.
    if (workspace_.isActive(target)) {
      for (std::size_t stroke = 0; stroke < cursorBack; ++stroke) {
        post(VirtualKey::leftArrow, 0);
      }
    }
  }

  co_await platform::pause(scheduler_, kRestoreDelay, finished.get());
  if (finished->isInterrupted()) {
    co_return;
  }
  giveBack(token);
}

void Inserter::giveBack(const ClipboardToken& token) {
  // A newer insertion or the user wrote to the clipboard meanwhile: then the change count
  // differs and their content stays.
  swap_.restoreIfUnchanged(token);
  if (pendingToken_ == token) {
    pendingToken_.reset();
  }
}

void Inserter::notReacting(const ClipboardToken& token, const RunningApplication& target) {
  // Nothing was typed. Left on the clipboard, the text would take the place of the user's
  // clipboard for good, and the target might paste whatever is there once it wakes.
  giveBack(token);
  if (onNotice_) {
    const std::string name = target.localizedName && !target.localizedName->empty()
                                 ? "„" + *target.localizedName + "“"
                                 : std::string("Das Programm");
    onNotice_("Nicht eingefügt: " + name + " hat nicht reagiert.");
  }
}

void Inserter::leaveOnClipboard(const ClipboardToken& token, bool concealed,
                                const std::string& notice) {
  // Only this insertion's own text is held; a newer insertion's pending restore is not
  // this one's to drop.
  const bool own = pendingToken_ == token;
  if (concealed && own) {
    // Still pending: quitting, or a newer insertion, gives the user's clipboard back too.
    holdConcealed(token, finished_);
    if (onNotice_) {
      onNotice_(notice + std::string(kConcealedHoldNotice));
    }
    return;
  }
  if (own) {
    // The text stays for the user to paste; what was there before is not brought back.
    pendingToken_.reset();
  }
  if (onNotice_) {
    onNotice_(notice);
  }
}

QCoro::Task<> Inserter::holdConcealed(ClipboardToken token,
                                      std::shared_ptr<PauseInterruption> finished) {
  co_await platform::pause(scheduler_, kConcealedHold, finished.get());
  if (finished->isInterrupted()) {
    co_return;
  }
  giveBack(token);
}

}  // namespace textorra::app
