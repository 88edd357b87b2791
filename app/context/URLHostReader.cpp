/*
 * Finds the host of the page a supported browser shows by walking its accessibility tree. host()
 * matches the application id to a browser, picks a process and hands readHost() to the executor
 * under a deadline. readHost() climbs from the focused element first and, if that meets no
 * document, searches down from the focused window. The start time taken in host() travels with the
 * lookup, so time spent queued in the executor counts against the same 0.4 s. Both ways end in
 * hostOfURL(), which drops everything but the host.
 */
#include "app/context/URLHostReader.h"

#include <deque>

#include "app/context/AttributeReader.h"
#include "app/context/BrowserAutomation.h"
#include "core/services/Deadline.h"
#include "core/services/UrlComponents.h"

namespace textorra::app {

namespace {

using platform::AXElement;

constexpr std::string_view kWebArea = "AXWebArea";
// Ancestors followed from the focused element up to its window.
constexpr int kMostAncestors = 64;

}  // namespace

std::optional<std::string> hostOfURL(std::string_view url) {
  const auto components = UrlComponents::parse(url);
  if (!components || !components->scheme || !components->percentEncodedHost ||
      components->percentEncodedHost->empty()) {
    return std::nullopt;
  }
  return components->percentEncodedHost;
}

URLHostReader::URLHostReader(platform::Accessibility& accessibility, platform::Workspace& workspace,
                             const Clock& clock, Executor& executor, Scheduler& scheduler)
    : accessibility_(accessibility),
      workspace_(workspace),
      clock_(clock),
      executor_(executor),
      scheduler_(scheduler) {}

platform::CallbackAwaitable<std::optional<std::string>> URLHostReader::host(
    std::string_view bundleID) {
  using Awaitable = platform::CallbackAwaitable<std::optional<std::string>>;
  const auto* browser = BrowserAutomation::browserFor(bundleID);
  if (browser == nullptr) {
    return Awaitable::ready(std::nullopt);
  }
  // The frontmost application when it is this browser, else any of its processes.
  std::optional<pid_t> process;
  if (const auto frontmost = workspace_.frontmostApplication();
      frontmost && BrowserAutomation::runsAs(*frontmost, *browser)) {
    process = frontmost->processIdentifier;
  } else {
    // With several processes of the same browser and none in front, the first one in the
    // workspace's order is taken.
    for (const auto& application : workspace_.runningApplications()) {
      if (BrowserAutomation::runsAs(application, *browser)) {
        process = application.processIdentifier;
        break;
      }
    }
  }
  if (!process) {
    return Awaitable::ready(std::nullopt);
  }
  const double started = clock_.now();
  // The process id and start time are copied because the lookup runs after host() has returned;
  // `this` is a plain pointer, hence the rule that the reader outlives its lookups.
  return Awaitable::underDeadline([this, pid = *process, started](Awaitable::Deliver deliver) {
    return Deadline::run(
        executor_, scheduler_, deadlineSeconds,
        [this, pid, started] { return readHost(pid, started); }, std::move(deliver));
  });
}

std::optional<std::string> URLHostReader::readHost(pid_t browser, double started) {
  AttributeReader reader(accessibility_);
  // Asked between reads, so a read already under way is not cut short by it.
  const auto late = [&] { return clock_.now() - started >= deadlineSeconds || reader.gaveUp(); };
  const auto hostOf = [&](const AXElement& document) -> std::optional<std::string> {
    const auto url = reader.string(document, "AXURL");
    return url ? hostOfURL(*url) : std::nullopt;
  };
  const AXElement application = accessibility_.application(browser);

  // A field of the page has the focus: the outermost document around it is the page (the
  // inner ones are its frames).
  if (auto current = reader.element(application, "AXFocusedUIElement")) {
    std::optional<AXElement> page;
    // The step limit ends the climb even if the parent links never reach a top.
    for (int step = 0; current && step < kMostAncestors && !late(); ++step) {
      if (reader.string(*current, "AXRole") == kWebArea) {
        // Overwritten at each match: going from a field to its frame's document and then the
        // page's document leaves the page's.
        page = current;
      }
      current = reader.element(*current, "AXParent");
    }
    // A document found on this path settles the answer: if its address gives no host, the window
    // is not searched.
    if (page) {
      return hostOf(*page);
    }
  }

  // Otherwise (the focus is in the browser's own controls) the shallowest document of the
  // focused window, looked for breadth first without entering documents or fields.
  const auto window = late() ? std::nullopt : reader.element(application, "AXFocusedWindow");
  if (!window) {
    return std::nullopt;
  }
  std::deque<AXElement> waiting{*window};
  // Each element taken from the queue counts towards the 200, text fields included; children still
  // waiting do not.
  for (int looked = 0; !waiting.empty() && looked < mostElements && !late(); ++looked) {
    const AXElement element = std::move(waiting.front());
    waiting.pop_front();
    const auto role = reader.string(element, "AXRole");
    if (role == kWebArea) {
      return hostOf(element);
    }
    if (role == "AXTextField" || role == "AXTextArea" || role == "AXComboBox") {
      continue;
    }
    for (auto& child : reader.children(element)) {
      waiting.push_back(std::move(child));
    }
  }
  return std::nullopt;
}

}  // namespace textorra::app
