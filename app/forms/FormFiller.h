#pragma once

// Writes texts into the fields of another application's form window, one field after the
// other, the way a user would: the application is brought to the front, each field gets
// the keyboard focus, its whole content is selected, and the text is pasted through the
// clipboard with Ctrl+V. The user's clipboard goes back at the end unless somebody changed
// it meanwhile.

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/seams/Scheduler.h"
#include "core/services/ClipboardSwap.h"
#include "platform/accessibility/AccessibilityReads.h"
#include "platform/input/KeyStrokePoster.h"
#include "platform/system/Pause.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

class FormFiller {
 public:
  // One text for one field.
  struct Item {
    std::string fieldId;          // the field's id in the form read
    platform::AXElement element;  // from FormReader::Snapshot::elements
    std::string text;             // already expanded
    bool concealed = false;       // marked concealed on the clipboard
  };

  // Pauses, in seconds: after activating the target, after focusing each field, after
  // each paste, before giving the clipboard back.
  static constexpr double activationPause = 0.15;
  static constexpr double focusPause = 0.08;
  static constexpr double pastePause = 0.3;
  static constexpr double restorePause = 0.6;
  // When a field's count has not changed after the paste's pause, it is looked at again
  // this many times, this far apart, before it counts as not reached.
  static constexpr int lateLooks = 4;
  static constexpr double lateLookPause = 0.05;

  // Everything given must outlive the filler and every fill it runs.
  FormFiller(platform::AccessibilityReads& reads, platform::Workspace& workspace,
             platform::KeyStrokePoster& keys, Scheduler& scheduler);

  // Fills `items` in order into fields of `target`; main thread. Accessibility is only
  // awaited, never called here, so the event loop keeps serving the clipboard to the
  // application that is pasting. A field that does not take the focus is skipped; when
  // `target`'s window stops being the active one, or Ctrl+V cannot be typed, the fill
  // stops before its next stroke. Returns the ids of the fields whose character count
  // changed with the paste (or that were empty and are not now); the others were not
  // reached. Always runs to its end, clipboard included.
  QCoro::Task<std::vector<std::string>> fill(std::vector<Item> items,
                                             platform::RunningApplication target,
                                             ClipboardSwap swap);

  // For the quit: gives the user's clipboard back now if a running fill has put a text
  // on it (a protected value, perhaps), and ends that fill before its next step.
  void finishPending();

 private:
  platform::AccessibilityReads& reads_;
  platform::Workspace& workspace_;
  platform::KeyStrokePoster& keys_;
  Scheduler& scheduler_;
  // The running fill's swap and its latest write, and what ends it early.
  std::optional<ClipboardSwap> runningSwap_;
  std::optional<ClipboardToken> pendingToken_;
  std::shared_ptr<platform::PauseInterruption> finished_;
};

}  // namespace textorra::app
