/*
 * Turns one walk of another application's window into a snapshot that can be shown and later
 * filled. The coroutine hands the blocking walk to the reads' executor and resumes with its
 * result. It then awaits the page host if asked, and builds the capped form with its matching
 * elements.
 */
#include "app/forms/FormReader.h"

#include <utility>

namespace textorra::app {

FormReader::FormReader(platform::AccessibilityReads& reads, const Clock& clock, pid_t ownProcess,
                       HostLookup hostLookup)
    : reads_(reads), clock_(clock), ownProcess_(ownProcess), hostLookup_(std::move(hostLookup)) {}

QCoro::Task<std::optional<FormReader::Snapshot>> FormReader::read(platform::RunningApplication app,
                                                                  bool includeHost, Limits limits,
                                                                  std::function<bool()> cancelled) {
  if (app.processIdentifier == ownProcess_ || app.processIdentifier <= 0) {
    co_return std::nullopt;
  }
  // Named before it is awaited: g++ 12 destroys temporaries of a co_await twice.
  auto walk = reads_.read([walking = walking_, &clock = clock_, pid = app.processIdentifier,
                           limits](platform::Accessibility& ax) -> std::optional<FormWalkResult> {
    // Checked before the lock, so a read without trust returns at once instead of waiting behind a
    // running walk.
    if (!ax.isProcessTrusted()) {
      return std::nullopt;
    }
    // Walks never overlap: the accessibility bus would serve two of them in turns, and
    // each would spend its budget waiting for the other.
    std::lock_guard lock(*walking);
    return walkForm(ax, clock, pid, limits);
  });
  std::optional<FormWalkResult> walked = co_await std::move(walk);
  // Asked before the host lookup, so a cancelled read does not pay for it; an empty `cancelled`
  // counts as not cancelled.
  if (!walked || (cancelled && cancelled())) {
    co_return std::nullopt;
  }
  std::optional<std::string> host;
  if (includeHost && hostLookup_) {
    auto lookup = hostLookup_(app.bundleIdentifier.value_or(""));
    host = co_await std::move(lookup);
  }
  Snapshot snapshot;
  snapshot.form =
      FormContext::capped(app.localizedName.value_or(""), app.bundleIdentifier.value_or(""),
                          std::move(walked->windowTitle), std::move(host),
                          std::move(walked->fields), walked->truncated);
  // The walk may list one field more than a form keeps, so its element map can hold ids that the
  // capped form lacks.
  for (const FormField& field : snapshot.form.fields) {
    if (auto found = walked->elements.find(field.id); found != walked->elements.end()) {
      snapshot.elements.emplace(field.id, found->second);
    }
  }
  snapshot.app = std::move(app);
  co_return snapshot;
}

}  // namespace textorra::app
