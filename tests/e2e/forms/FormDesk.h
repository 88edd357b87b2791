#pragma once

// The form reader and the form filler on the desktop's own backends: AT-SPI, the X11
// workspace, XTest strokes and the real clipboard, for the tests of real form windows.

#include <QCoroTask>
#include <QGuiApplication>
#include <QTest>
#include <memory>
#include <optional>
#include <utility>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/forms/FormFiller.h"
#include "app/forms/FormReader.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"

namespace textorra::app {

inline constexpr int kFormTimeoutMs = 15000;

// Runs the event loop until `task` has finished and gives its result; none when it is still
// running after the timeout.
template <class T>
std::optional<T> await(QCoro::Task<T> task) {
  std::optional<T> result;
  const auto body = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
  auto running = body();
  static_cast<void>(QTest::qWaitFor([&] { return result.has_value(); }, kFormTimeoutMs));
  return result;
}

// A test's desk: the backends, and the reader and the filler over them. Without an X display
// with XTest there are no keys and no filler; the tests check `keys` first.
class FormDesk : public ::testing::Test {
 protected:
  FormDesk() {
    if (keys) {
      filler.emplace(reads, workspace, *keys, scheduler);
    }
  }

  const std::unique_ptr<platform::XTestKeyStrokePoster> keys =
      platform::XTestKeyStrokePoster::open();
  platform::AtspiAccessibility accessibility;
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  platform::ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  platform::QtScheduler scheduler;
  platform::ThreadPoolExecutor executor{2};
  platform::AccessibilityReads reads{accessibility, executor, scheduler};
  SystemClock clock;
  FormReader reader{reads, clock, getpid(), {}};
  std::optional<FormFiller> filler;
};

}  // namespace textorra::app
