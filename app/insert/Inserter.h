#pragma once

// Puts a text into the application that was in front when the picker opened: the text is
// swapped onto the clipboard, the application is brought back, its paste key (Ctrl+V, in
// a terminal Ctrl+Shift+V) and, once the application has fetched the text, Left Arrows
// for a cursor mark are typed; the user's clipboard goes back 600 ms after that fetch
// unless somebody changed it meanwhile. When pasting is
// impossible the text stays on the clipboard and the caller's notice is shown instead; a
// protected value stays there only 30 s, and the notice says so.

#include <QCoroTask>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/insert/PasteKey.h"
#include "core/seams/Scheduler.h"
#include "core/services/ClipboardSwap.h"
#include "platform/input/KeyStrokePoster.h"
#include "platform/system/Pause.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

class Inserter {
 public:
  using NoticeCallback = std::function<void(const std::string&)>;

  // The swap's pasteboard, `keys`, `workspace` and `scheduler` must outlive the inserter.
  Inserter(ClipboardSwap swap, platform::KeyStrokePoster& keys, platform::Workspace& workspace,
           Scheduler& scheduler);
  // Finishes what is pending (see finishPending()).
  ~Inserter();
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  // Called with the caller's notice whenever the text is left on the clipboard.
  void setOnNotice(NoticeCallback onNotice) { onNotice_ = std::move(onNotice); }

  // Swaps `text` onto the clipboard and, if `into` is present, pasting is allowed, the
  // application has a `pasteKey` and still runs, pastes it there with that key on a task
  // of its own; `cursorBack` Left Arrows follow 40 ms after the application fetched the
  // text, or after 2 s without a fetch, when the pasteboard can tell (else 40 ms after the
  // paste key), and the restore 600 ms after them. Otherwise the text stays on the
  // clipboard and `clipboardNotice` goes to the notice callback; the same happens when the
  // paste key cannot be typed. A `concealed` text left so goes again after 30 s: the
  // user's clipboard comes back unless somebody changed it since. When the application's
  // window does not become the active one within 250 ms after the paste's first pause, or
  // does not answer a ping within 250 ms more (it hangs), nothing is typed, the user's
  // clipboard comes back at once and a notice says that nothing was inserted; so it does
  // for an application that quits during the paste, without a notice. Insertions may
  // overlap; each follows its own timeline.
  void insert(std::string_view text, bool concealed,
              const std::optional<platform::RunningApplication>& into, bool canPaste,
              std::size_t cursorBack, std::string_view clipboardNotice,
              std::optional<PasteKey> pasteKey);

  // The user's clipboard text from before any pending insertion.
  std::optional<ClipboardText> originalClipboardText();

  // One synthetic key stroke into whatever window has the keyboard; false when it could
  // not be typed.
  bool post(platform::VirtualKeyCode key, platform::ModifierFlags flags);

  // For quitting: a paste still waiting to give the user's clipboard back gives it back
  // now (when nobody changed the clipboard since), and insertions under way end without
  // typing anything more. Later insertions run normally.
  void finishPending();

 private:
  // Begins with the first delay; `ping` is the target's ping, which the caller sends
  // once the task waits.
  QCoro::Task<> paste(ClipboardToken token, platform::RunningApplication target,
                      std::size_t cursorBack, PasteKey pasteKey, bool concealed, std::string notice,
                      std::shared_ptr<platform::PauseInterruption> finished,
                      std::shared_ptr<const std::uint64_t> ping);
  // The restore that ends a paste: the user's clipboard back unless changed since.
  void giveBack(const ClipboardToken& token);
  // The end of a paste whose target did not take the keyboard or answer in time.
  void notReacting(const ClipboardToken& token, const platform::RunningApplication& target);
  // The no-paste road for the insertion of `token`, which is pending when it is the
  // newest.
  void leaveOnClipboard(const ClipboardToken& token, bool concealed, const std::string& notice);
  QCoro::Task<> holdConcealed(ClipboardToken token,
                              std::shared_ptr<platform::PauseInterruption> finished);

  NoticeCallback onNotice_;
  ClipboardSwap swap_;
  std::optional<ClipboardToken> pendingToken_;
  platform::KeyStrokePoster& keys_;
  platform::Workspace& workspace_;
  Scheduler& scheduler_;
  // Interrupted by finishPending(): the tasks started before it wake and end.
  std::shared_ptr<platform::PauseInterruption> finished_;
};

}  // namespace textorra::app
