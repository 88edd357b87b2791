#pragma once

// Waiting until the desktop reports a started window as the frontmost application: the
// window manager activates a new window a moment after it maps.

#include <QTest>

#include <sys/types.h>

#include "platform/workspace/Workspace.h"

namespace textorra::e2e {

inline bool becomesFrontmost(platform::Workspace& workspace, pid_t pid, int timeoutMs) {
  return QTest::qWaitFor(
      [&] {
        const auto front = workspace.frontmostApplication();
        return front && front->processIdentifier == pid;
      },
      timeoutMs);
}

}  // namespace textorra::e2e
