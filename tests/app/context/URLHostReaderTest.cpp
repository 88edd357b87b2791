#include <QCoroTask>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/context/URLHostReader.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

using platform::AXElement;
using platform::AXValue;
using textorra::testing::ManualClock;
using textorra::testing::ManualExecutor;
using textorra::testing::ManualScheduler;

// What a task got: nothing yet (none), or the lookup's result.
using Delivered = std::optional<std::optional<std::string>>;
const Delivered kNoHost(std::in_place, std::nullopt);
Delivered hostIs(const char* host) {
  return Delivered(std::in_place, host);
}

AXValue text(const char* value) {
  return AXValue(std::string(value));
}

QCoro::Task<> hostInto(Delivered& host, URLHostReader& reader, std::string bundleID) {
  host = co_await reader.host(bundleID);
}

// Firefox showing a page with a form and an embedded frame, its address field in the
// browser's own controls.
struct Browser : ::testing::Test {
  static constexpr pid_t kPid = 300;
  platform::FakeAccessibility ax;
  platform::FakeWorkspace workspace;
  ManualExecutor executor;
  ManualScheduler scheduler;
  ManualClock clock{scheduler, 500};
  URLHostReader reader{ax, workspace, clock, executor, scheduler};

  AXElement app = ax.addApplication(kPid);
  AXElement window = ax.add(app, {{"AXRole", text("AXWindow")}, {"AXTitle", text("Formular")}});
  AXElement toolbar = ax.add(window, {{"AXRole", text("AXToolbar")}});
  AXElement addressField =
      ax.add(toolbar, {{"AXRole", text("AXTextField")}, {"AXValue", text("https://getippt")}});
  AXElement page = ax.add(window, {{"AXRole", text("AXWebArea")},
                                   {"AXURL", text("https://ada:geheim@Example.org:8443/"
                                                  "konto/formular?sitzung=42#oben")}});
  AXElement form = ax.add(page, {{"AXRole", text("AXGroup")}});
  AXElement pageField = ax.add(form, {{"AXRole", text("AXTextField")}});
  AXElement frame = ax.add(
      page, {{"AXRole", text("AXWebArea")}, {"AXURL", text("https://werbung.example.net/")}});
  AXElement frameField = ax.add(frame, {{"AXRole", text("AXTextField")}});

  Browser() {
    workspace.setRunning({{kPid, "firefox-esr", "Firefox ESR", 1}});
    workspace.setFrontmost(RunningApplicationOf());
    ax.set(app, "AXFocusedWindow", window);
  }
  static platform::RunningApplication RunningApplicationOf() {
    return {kPid, "firefox-esr", "Firefox ESR", 1};
  }

  Delivered lookUp(std::string bundleID = "firefox-esr") {
    Delivered host;
    auto task = hostInto(host, reader, std::move(bundleID));
    executor.runAll();
    scheduler.runDue();
    return host;
  }
};

TEST_F(Browser, HostAloneOfThePageAroundTheFocusedField) {
  for (const AXElement& focused : {pageField, frameField}) {
    ax.set(app, "AXFocusedUIElement", focused);
    EXPECT_EQ(lookUp(), hostIs("Example.org"));
  }
}

TEST_F(Browser, WithTheFocusInTheBrowsersControlsThePageOfTheWindowAndNeverTheAddressField) {
  ax.set(app, "AXFocusedUIElement", addressField);
  std::vector<std::string> addressReads;
  ax.onRead([&](const AXElement& element, std::string_view name) {
    if (element == addressField) {
      addressReads.emplace_back(name);
    }
  });
  EXPECT_EQ(lookUp(), hostIs("Example.org"));
  EXPECT_EQ(std::count(addressReads.begin(), addressReads.end(), "AXValue"), 0);
}

TEST_F(Browser, NoHostWithoutPageOrWithAnAddressWithoutHost) {
  ax.set(app, "AXFocusedUIElement", pageField);
  ax.set(page, "AXURL", text("about:blank"));
  EXPECT_EQ(lookUp(), kNoHost);
  ax.remove(page, "AXRole");
  ax.remove(frame, "AXRole");
  EXPECT_EQ(lookUp(), kNoHost);
}

TEST_F(Browser, OtherApplicationsAndBrowsersThatDoNotRunCostNothing) {
  workspace.setRunning({{kPid, "firefox-esr", "Firefox ESR", 1}});
  for (const char* id : {"org.gnome.Epiphany", "chromium", ""}) {
    SCOPED_TRACE(id);
    Delivered host;
    auto task = hostInto(host, reader, id);
    EXPECT_EQ(host, kNoHost);
    EXPECT_EQ(executor.pendingCount(), 0u);
  }
  EXPECT_EQ(ax.reads(), 0);
}

TEST_F(Browser, ALateAnswerIsDroppedAndTheLookupStopsByItself) {
  ax.set(app, "AXFocusedUIElement", addressField);
  Delivered host;
  auto task = hostInto(host, reader, "firefox");
  scheduler.advance(URLHostReader::deadlineSeconds);
  EXPECT_EQ(host, kNoHost);

  // The browser answers slowly: 50 ms a read. The lookup started 0.4 s ago by now.
  clock.advance(0.3);
  int reads = 0;
  ax.onRead([&](const AXElement&, std::string_view) {
    ++reads;
    clock.advance(0.05);
  });
  executor.runAll();
  scheduler.runDue();
  EXPECT_EQ(host, kNoHost);
  EXPECT_LE(reads, 3);
}

TEST(HostOfURL, OnlyTheHost) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"http://127.0.0.1:8080/formular.html", "127.0.0.1"},
      {"https://user:pass@bank.example.de/konto?iban=DE00#x", "bank.example.de"},
      {"https://xn--mnchen-3ya.de/", "xn--mnchen-3ya.de"},
      {"about:blank", std::nullopt},
      {"file:///home/ada/formular.html", std::nullopt},
      {"kein Link", std::nullopt},
  };
  for (const auto& [url, host] : cases) {
    EXPECT_EQ(hostOfURL(url), host) << url;
  }
}

}  // namespace
}  // namespace textorra::app
