/*
 * Runs FormReader::read against a fake accessibility tree and checks the snapshot it gives, the
 * cases that give none, and that two reads in flight stay apart. Most tests go through Rig, whose
 * manual executor and scheduler make a read advance only while Rig::read pumps them on the test's
 * own thread. The last test swaps in a pool of two threads and the Qt event loop, so the reads
 * really run concurrently. In both setups readInto carries the coroutine's result out into plain
 * variables that a test can poll.
 */
#include <QCoroTask>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/forms/FormReader.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "tests/platform/system/EventLoopPolling.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

using platform::AXElement;
using platform::AXPoint;
using platform::AXSize;
using platform::FakeAccessibility;
using platform::RunningApplication;
using testing::ManualClock;
using testing::ManualExecutor;
using testing::ManualScheduler;
using Snapshot = FormReader::Snapshot;

// The reader is built with this pid and gives no snapshot for it, even when that process has a
// focused window full of fields.
constexpr pid_t kOwnProcess = 7;
const RunningApplication kBrowser{42, "firefox-esr", "Firefox", 4201};

// `reader`, `out` and `done` are held by reference across the suspension, so they must outlive the
// returned task. `done` is set last: once a caller sees it true, `out` already holds the answer.
QCoro::Task<> readInto(FormReader& reader, RunningApplication app, bool includeHost,
                       std::function<bool()> cancelled, std::optional<Snapshot>& out, bool& done) {
  auto read =
      reader.read(std::move(app), includeHost, FormReader::formFillLimits, std::move(cancelled));
  out = co_await std::move(read);
  done = true;
}

// A window with `count` text fields, labelled "Feld 0", "Feld 1", …
AXElement formWindow(FakeAccessibility& ax, pid_t pid, int count) {
  const AXElement app = ax.addApplication(pid);
  const AXElement window =
      ax.add(app, {{"AXRole", std::string("AXWindow")}, {"AXTitle", std::string("Anmeldung")}});
  // The walk starts from this attribute; an application without it gives no snapshot.
  ax.set(app, "AXFocusedWindow", window);
  for (int i = 0; i < count; ++i) {
    ax.add(window,
           {{"AXRole", std::string("AXTextField")}, {"AXTitle", "Feld " + std::to_string(i)}});
  }
  return window;
}

// Members are initialised in the order declared, so each one has to stand below those it is built
// from: `reads` below `ax`, `executor` and `scheduler`, and `reader` below `reads` and `clock`.
// The host lookup captures `this`, which ties the reader to this very Rig object.
struct Rig {
  FakeAccessibility ax;
  ManualExecutor executor;
  ManualScheduler scheduler;
  ManualClock clock{scheduler};
  platform::AccessibilityReads reads{ax, executor, scheduler};
  std::vector<std::string> hostsAsked;
  FormReader reader{reads, clock, kOwnProcess,
                    [this](std::string bundleID) -> QCoro::Task<std::optional<std::string>> {
                      // Recorded before answering, so a test can tell a lookup that was never made
                      // from one whose result was dropped.
                      hostsAsked.push_back(bundleID);
                      co_return std::string("shop.example");
                    }};

  std::optional<Snapshot> read(RunningApplication app, bool includeHost,
                               std::function<bool()> cancelled = {}) {
    std::optional<Snapshot> snapshot;
    bool done = false;
    auto task = readInto(reader, std::move(app), includeHost, std::move(cancelled), snapshot, done);
    // The scheduler gets its turn only when the executor had nothing to run. The loop also ends
    // when neither has work left, so a read that gets stuck fails the check below instead of
    // hanging the test.
    while (!done && (executor.runAll() > 0 || scheduler.runUntilIdle() > 0)) {
    }
    EXPECT_TRUE(done);
    return snapshot;
  }
};

TEST(FormReaderTest, SnapshotOfTheGivenApplicationKeepsFortyFieldsAndTheirElements) {
  Rig rig;
  auto& ax = rig.ax;
  auto& hostsAsked = rig.hostsAsked;
  // Five fields more than a form keeps: ids f0 to f39 remain, "Feld 39" is the last label, and the
  // form is marked as capped.
  formWindow(ax, kBrowser.processIdentifier, 45);

  const auto snapshot = rig.read(kBrowser, true);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->app, kBrowser);
  EXPECT_EQ(snapshot->form.appName, "Firefox");
  EXPECT_EQ(snapshot->form.bundleID, "firefox-esr");
  EXPECT_EQ(snapshot->form.windowTitle, "Anmeldung");
  EXPECT_EQ(snapshot->form.urlHost, "shop.example");
  EXPECT_THAT(hostsAsked, ::testing::ElementsAre("firefox-esr"));
  ASSERT_EQ(snapshot->form.fields.size(), 40u);
  EXPECT_EQ(snapshot->form.fields.back().label, "Feld 39");
  EXPECT_TRUE(snapshot->form.wasCapped);
  EXPECT_EQ(snapshot->elements.size(), 40u);
  EXPECT_TRUE(snapshot->elements.contains("f39"));
  EXPECT_FALSE(snapshot->elements.contains("f40"));
}

TEST(FormReaderTest, WithoutTheHostNoneIsLookedUp) {
  Rig rig;
  auto& ax = rig.ax;
  auto& hostsAsked = rig.hostsAsked;
  formWindow(ax, kBrowser.processIdentifier, 2);
  const auto snapshot = rig.read(kBrowser, false);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->form.urlHost, std::nullopt);
  EXPECT_FALSE(snapshot->form.wasCapped);
  EXPECT_TRUE(hostsAsked.empty());
}

// Each case asks for the host, yet none may be looked up, since a read without a form has no use
// for one.
TEST(FormReaderTest, NoSnapshot) {
  struct Case {
    const char* name;
    std::function<void(FakeAccessibility&)> arrange;
    pid_t pid;
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"our own process", [](FakeAccessibility& ax) { formWindow(ax, kOwnProcess, 3); },
       kOwnProcess, false},
      {"no trust",
       [](FakeAccessibility& ax) {
         formWindow(ax, kBrowser.processIdentifier, 3);
         ax.setTrusted(false);
       },
       kBrowser.processIdentifier, false},
      {"no focused window",
       [](FakeAccessibility& ax) { ax.addApplication(kBrowser.processIdentifier); },
       kBrowser.processIdentifier, false},
      {"cancelled during the walk",
       [](FakeAccessibility& ax) { formWindow(ax, kBrowser.processIdentifier, 3); },
       kBrowser.processIdentifier, true},
  };
  for (const Case& c : cases) {
    Rig rig;
    c.arrange(rig.ax);
    RunningApplication app = kBrowser;
    app.processIdentifier = c.pid;
    // The callback answers the same from the first time it is asked, so the cancelled case has
    // already given up at the first check.
    const bool cancelled = c.cancelled;
    EXPECT_FALSE(rig.read(app, true, [cancelled] { return cancelled; })) << c.name;
    EXPECT_TRUE(rig.hostsAsked.empty()) << c.name;
  }
}

// Two reads in flight at once: the second walk asks nothing until the first is over.
TEST(FormReaderWalks, NeverOverlap) {
  FakeAccessibility ax;
  formWindow(ax, 42, 30);
  std::mutex mutex;
  std::vector<std::thread::id> readers;
  // This runs on the pool's threads, hence the mutex. Yielding after each read gives the other
  // thread a chance to cut in, which would make overlapping walks show up in `readers`.
  ax.onRead([&](const AXElement&, std::string_view) {
    std::lock_guard lock(mutex);
    readers.push_back(std::this_thread::get_id());
    std::this_thread::yield();
  });
  platform::ThreadPoolExecutor executor(2);
  platform::QtScheduler scheduler;
  platform::AccessibilityReads reads(ax, executor, scheduler);
  // Nothing advances this clock, so neither walk can run out of its time budget, however slow the
  // machine is.
  ManualScheduler still;
  ManualClock clock(still);
  FormReader reader(reads, clock, kOwnProcess, {});

  std::optional<Snapshot> first;
  std::optional<Snapshot> second;
  bool firstDone = false;
  bool secondDone = false;
  // A QCoro task starts running when it is called, so both reads are under way before the event
  // loop turns. The tasks stay in locals until both are done.
  auto a = readInto(reader, kBrowser, false, {}, first, firstDone);
  auto b = readInto(reader, kBrowser, false, {}, second, secondDone);
  ASSERT_TRUE(textorra::testing::runEventsUntil([&] { return firstDone && secondDone; }));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->form.fields.size(), 30u);
  EXPECT_EQ(second->form.fields.size(), 30u);

  std::lock_guard lock(mutex);
  // Counts changes of thread between neighbouring reads. Walks one after the other give A A B B,
  // one change, or none if one thread served both; A B A already gives two.
  int switches = 0;
  for (std::size_t i = 1; i < readers.size(); ++i) {
    switches += readers[i] != readers[i - 1] ? 1 : 0;
  }
  EXPECT_LE(switches, 1) << "the walks' reads interleaved";
}

}  // namespace
}  // namespace textorra::app
