#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/workspace/Workspace.h"

namespace textorra::platform {

// A workspace whose applications tests set. Activating an application makes it
// frontmost (unless activation is refused) and is recorded.
class FakeWorkspace final : public Workspace {
 public:
  void setFrontmost(std::optional<RunningApplication> application);
  void setRunning(std::vector<RunningApplication> applications);
  void terminate(pid_t pid);
  void refuseActivation(bool refuse);
  // A hung application answers no ping until it responds again.
  void setResponding(pid_t pid, bool responding);
  void setWindowClass(pid_t pid, std::string windowClass);
  const std::vector<RunningApplication>& activations() const { return activations_; }

  std::optional<RunningApplication> frontmostApplication() override;
  std::vector<RunningApplication> runningApplications() override;
  bool isTerminated(const RunningApplication& application) override;
  bool isActive(const RunningApplication& application) override;
  bool activate(const RunningApplication& application) override;
  std::uint64_t ping(const RunningApplication& application) override;
  bool answered(std::uint64_t ping) override;
  std::optional<std::string> windowClass(const RunningApplication& application) override;

 private:
  std::optional<RunningApplication> frontmost_;
  std::vector<RunningApplication> running_;
  std::set<pid_t> terminated_;
  std::vector<RunningApplication> activations_;
  bool refuseActivation_ = false;
  std::set<pid_t> hung_;
  std::map<std::uint64_t, pid_t> pings_;
  std::map<pid_t, std::string> windowClasses_;
};

}  // namespace textorra::platform
