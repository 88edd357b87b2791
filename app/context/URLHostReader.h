#pragma once

// The host of the page the frontmost supported browser shows, for the assistant's context.
// It comes from the browser's web document ("AXURL", the document's address) through
// accessibility; the address field is never read, since it may hold what the user is
// typing. Only the host leaves the reader: no scheme, user, port, path or query.

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "core/seams/Clock.h"
#include "core/seams/Executor.h"
#include "core/seams/Scheduler.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/system/CallbackAwaitable.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

class URLHostReader {
 public:
  // The longest a caller waits for a host.
  static constexpr double deadlineSeconds = 0.4;
  // Elements looked at when searching the window for the page (the focus path aside).
  static constexpr int mostElements = 200;

  // Everything given must outlive the reader and any lookup still running.
  URLHostReader(platform::Accessibility& accessibility, platform::Workspace& workspace,
                const Clock& clock, Executor& executor, Scheduler& scheduler);

  // The page host of the running browser with this application id; none at once for an
  // application that is no supported browser or a browser that does not run, none when no
  // answer came within 0.4 s. Main thread; the lookup runs on the executor, and a late
  // one stops by itself soon after the deadline. `co_await reader.host(…)`.
  platform::CallbackAwaitable<std::optional<std::string>> host(std::string_view bundleID);

  // The lookup itself, blocking: the host of the page in `browser`'s focused window.
  // Gives up once `deadlineSeconds` have passed since `started` (on the clock).
  std::optional<std::string> readHost(pid_t browser, double started);

 private:
  platform::Accessibility& accessibility_;
  platform::Workspace& workspace_;
  const Clock& clock_;
  Executor& executor_;
  Scheduler& scheduler_;
};

// The host of `url` in its percent-encoded form; none when it is no URL or has no host.
std::optional<std::string> hostOfURL(std::string_view url);

}  // namespace textorra::app
