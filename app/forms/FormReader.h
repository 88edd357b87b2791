#pragma once

// Reads a whole form window of another application: its fillable text fields in reading
// order, with labels, placeholders, section headings and whether each holds text, plus the
// accessibility element of every field for filling it later.

#include <QCoroTask>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sys/types.h>

#include "app/forms/FormWalk.h"
#include "core/assistant/FormContext.h"
#include "core/seams/Clock.h"
#include "platform/accessibility/AccessibilityReads.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

class FormReader {
 public:
  using Limits = FormWalkLimits;
  // Does the window hold a form worth filling? Runs on every opening of the picker.
  static constexpr Limits formHintLimits{0.12, 300};
  // Reading the form for the form-fill panel.
  static constexpr Limits formFillLimits{0.3, 800};

  struct Snapshot {
    FormContext form;
    // The element of each field of `form.fields`, by field id; none of fields the form
    // left out.
    std::map<std::string, platform::AXElement> elements;
    // The application read, the target of filling.
    platform::RunningApplication app;
  };

  // The page host of a browser by its application id (none for any other application).
  using HostLookup = std::function<QCoro::Task<std::optional<std::string>>(std::string bundleID)>;

  // `ownProcess`: this process, whose windows are never read (the answers would have to
  // come from our own main thread). `hostLookup` may be empty for a reader whose reads
  // never ask for the host. `reads`, `clock` and `hostLookup`'s targets must outlive the
  // reader and every walk still running.
  FormReader(platform::AccessibilityReads& reads, const Clock& clock, pid_t ownProcess,
             HostLookup hostLookup);

  // Reads the focused window of `app`, the application the caller checked; main thread.
  // The walk runs on the reads' executor, one walk at a time: a read that starts while an
  // earlier walk still runs waits for it to end. None without accessibility trust, for
  // this process's own windows, without a focused window, or when `cancelled` says so once
  // the walk is over (the walk itself is never stopped; it ends at its limits). With
  // `includeHost`, the page host is looked up after the walk.
  QCoro::Task<std::optional<Snapshot>> read(platform::RunningApplication app, bool includeHost,
                                            Limits limits, std::function<bool()> cancelled);

 private:
  platform::AccessibilityReads& reads_;
  const Clock& clock_;
  pid_t ownProcess_;
  HostLookup hostLookup_;
  // Held by the running walk; shared, since a walk may outlive the reader.
  std::shared_ptr<std::mutex> walking_ = std::make_shared<std::mutex>();
};

}  // namespace textorra::app
