/*
 * Keeps the state of a pretended desktop in plain members that the setters write and the Workspace
 * methods read back. Applications are matched by process id alone, so their window ids play no
 * part in the answers. Nothing here locks, so calls from several threads must be kept apart by the
 * caller.
 */
#include "platform/workspace/fake/FakeWorkspace.h"

namespace textorra::platform {

void FakeWorkspace::setFrontmost(std::optional<RunningApplication> application) {
  frontmost_ = std::move(application);
}

void FakeWorkspace::setRunning(std::vector<RunningApplication> applications) {
  running_ = std::move(applications);
}

// The application stays in the running list; only isTerminated(), activate() and the frontmost
// application take notice.
void FakeWorkspace::terminate(pid_t pid) {
  terminated_.insert(pid);
  if (frontmost_ && frontmost_->processIdentifier == pid) {
    frontmost_.reset();
  }
}

void FakeWorkspace::refuseActivation(bool refuse) {
  refuseActivation_ = refuse;
}

void FakeWorkspace::setResponding(pid_t pid, bool responding) {
  if (responding) {
    hung_.erase(pid);
  } else {
    hung_.insert(pid);
  }
}

std::optional<RunningApplication> FakeWorkspace::frontmostApplication() {
  return frontmost_;
}

std::vector<RunningApplication> FakeWorkspace::runningApplications() {
  return running_;
}

bool FakeWorkspace::isTerminated(const RunningApplication& application) {
  return terminated_.contains(application.processIdentifier);
}

bool FakeWorkspace::isActive(const RunningApplication& application) {
  return frontmost_ && frontmost_->processIdentifier == application.processIdentifier;
}

bool FakeWorkspace::activate(const RunningApplication& application) {
  // Recorded before the checks, so refused and failed attempts appear in activations() too.
  activations_.push_back(application);
  if (refuseActivation_ || isTerminated(application)) {
    return false;
  }
  frontmost_ = application;
  return true;
}

std::uint64_t FakeWorkspace::ping(const RunningApplication& application) {
  // Pings are never removed, so the size gives a fresh number each time, starting at 1; 0 is kept
  // for a window that cannot be asked.
  const std::uint64_t ping = pings_.size() + 1;
  pings_.emplace(ping, application.processIdentifier);
  return ping;
}

bool FakeWorkspace::answered(std::uint64_t ping) {
  const auto found = pings_.find(ping);
  // Judged at the time of the question: a ping sent while the application was hung counts as
  // answered once it responds again. Unknown numbers, 0 among them, count as answered.
  return found == pings_.end() || !hung_.contains(found->second);
}

void FakeWorkspace::setWindowClass(pid_t pid, std::string windowClass) {
  windowClasses_[pid] = std::move(windowClass);
}

std::optional<std::string> FakeWorkspace::windowClass(const RunningApplication& application) {
  const auto found = windowClasses_.find(application.processIdentifier);
  return found == windowClasses_.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace textorra::platform
