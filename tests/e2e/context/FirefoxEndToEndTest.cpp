// The context and page host of a web form shown by Firefox, read through the AT-SPI
// backend.
#include <QCoreApplication>
#include <QCoroTask>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/context/ContextReader.h"
#include "app/context/URLHostReader.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/ModifierMapping.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/contract/AccessibilityReading.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/fixtures/webpage/FirefoxPage.h"

namespace textorra::e2e {
namespace {

using app::ContextReader;
using app::ContextReading;
using contract::elementOf;
using contract::findAll;
using contract::textOf;
using platform::AXElement;

// Firefox's first start in a fresh profile takes a while.
constexpr auto kStartBound = std::chrono::seconds(60);

QCoro::Task<> hostInto(std::optional<std::optional<std::string>>& host, app::URLHostReader& reader,
                       std::string bundleID) {
  host = co_await reader.host(bundleID);
}

// The web document that holds the element.
std::optional<AXElement> pageAreaAbove(platform::Accessibility& ax, const AXElement& element) {
  std::optional<AXElement> pageArea;
  for (auto at = elementOf(ax, element, "AXParent"); at; at = elementOf(ax, *at, "AXParent")) {
    if (textOf(ax, *at, "AXRole") == "AXWebArea") {
      pageArea = at;
    }
  }
  return pageArea;
}

class FirefoxEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ax.setMessagingTimeout(ax.systemWide(), 0.5);
    ASSERT_TRUE(eventually(
        [&] {
          const auto front = workspace.frontmostApplication();
          return front && front->bundleIdentifier == "firefox-esr";
        },
        kStartBound))
        << "Firefox never became the frontmost application";
  }

  // The read once it describes the field labelled `label` in the page's window and places
  // the picker (a page that has just loaded may answer its first reads without geometry,
  // and the window takes the page's title a moment after the page shows).
  ContextReading readField(const std::string& label) {
    ContextReading reading;
    EXPECT_TRUE(eventually(
        [&] {
          reading = reader.read(workspace.frontmostApplication());
          return reading.context && reading.context->fieldLabel == label && reading.lastAnchor &&
                 reading.context->windowTitle.value_or("").find("Bestellung") != std::string::npos;
        },
        kStartBound))
        << "the read never described " << label << "; last label: "
        << (reading.context ? reading.context->fieldLabel.value_or("(none)") : "(no context)");
    return reading;
  }

  FirefoxPage page;
  platform::AtspiAccessibility ax;
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  SystemClock clock;
  ContextReader reader{ax, clock, getpid()};
};

// Nearby text is not asked for: how much of it fits into the read's 0.15 s depends on how
// quickly Firefox answers on a loaded machine.
TEST_F(FirefoxEndToEnd, PageFieldsGiveTheirLabelsPlaceholdersAndAnAnchor) {
  const ContextReading first = readField("Vollständiger Name");
  ASSERT_TRUE(first.context);
  EXPECT_EQ(first.context->bundleID, "firefox-esr");
  EXPECT_NE(first.context->windowTitle.value_or("").find("Bestellung"), std::string::npos);
  EXPECT_EQ(first.context->fieldRole, "AXTextField");
  EXPECT_FALSE(first.context->fieldPlaceholder);
  ASSERT_TRUE(first.lastAnchor);
  EXPECT_GT(first.lastAnchor->width, 0);
  EXPECT_GE(first.lastAnchor->x, 0);
  EXPECT_GE(first.lastAnchor->y, 0);

  const auto focused =
      elementOf(ax, ax.application(workspace.frontmostApplication()->processIdentifier),
                "AXFocusedUIElement");
  ASSERT_TRUE(focused);
  const auto pageArea = pageAreaAbove(ax, *focused);
  ASSERT_TRUE(pageArea) << "no web document above the focused field";
  // A walk whose child list timed out on a busy machine misses elements: walked again.
  std::vector<contract::Found> fields;
  ASSERT_TRUE(eventually([&] {
    fields = findAll(ax, *pageArea, {"AXTextField"});
    return fields.size() == 3u;
  })) << fields.size()
      << " text fields found";

  const std::vector<std::pair<std::string, std::string>> expected{
      {"Postleitzahl", "12345"}, {"E-Mail-Adresse", "name@example.de"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    ax.setAttribute(fields[i + 1].element, "AXFocused", platform::AXValue(true));
    const ContextReading reading = readField(expected[i].first);
    ASSERT_TRUE(reading.context);
    EXPECT_EQ(reading.context->fieldPlaceholder, expected[i].second);
  }
}

// Firefox loses the keyboard and gets it back whenever Strg+Leertaste is pressed (the
// shortcut is grabbed on the root window) and when the picker, which takes the keyboard,
// closes again. Each time it reports the focus on a panel of its toolkit that lies in no
// window of the page, a moment before it reports the page's field again. Reads at any
// moment around either describe the field that was clicked last.
TEST_F(FirefoxEndToEnd, ReadsAroundTheShortcutAndThePickerDescribeTheClickedFieldEveryTime) {
  readField("Vollständiger Name");
  const auto focused =
      elementOf(ax, ax.application(workspace.frontmostApplication()->processIdentifier),
                "AXFocusedUIElement");
  ASSERT_TRUE(focused);
  const auto pageArea = pageAreaAbove(ax, *focused);
  ASSERT_TRUE(pageArea) << "no web document above the focused field";
  const std::vector<std::string> labels{"Vollständiger Name", "Postleitzahl", "E-Mail-Adresse"};
  std::vector<contract::Found> fields;
  ASSERT_TRUE(eventually([&] {
    fields = findAll(ax, *pageArea, {"AXTextField"});
    return fields.size() == labels.size();
  })) << fields.size()
      << " text fields found";
  std::vector<QPoint> centres;
  for (const auto& field : fields) {
    // A field's first geometry may take a moment.
    std::optional<platform::AXRect> frame;
    ASSERT_TRUE(eventually([&] {
      const auto read = ax.copyAttribute(field.element, "AXFrame");
      frame = read.ok() ? platform::valueAs<platform::AXRect>(*read.value) : std::nullopt;
      return frame && frame->width > 0 && frame->height > 0;
    }));
    centres.emplace_back(static_cast<int>(frame->x + frame->width / 2),
                         static_cast<int>(frame->y + frame->height / 2));
  }

  DesktopProbe probe;
  const auto firefoxTitle = probe.focusedWindowTitle();
  ASSERT_TRUE(firefoxTitle);
  const auto firefoxWindow = probe.windowTitled(*firefoxTitle);
  ASSERT_TRUE(firefoxWindow);
  const unsigned int control =
      platform::ModifierMapping::grabModifierMask(platform::ModifierFlag::control);
  ASSERT_TRUE(probe.grabKey(XK_space, control)) << "the shortcut is taken";
  // A window of another process that takes the keyboard, as the picker does.
  FormFixture picker(
      FormFixture::Options{.title = "Auswahl", .applicationId = "org.example.Auswahl"});
  const auto isFront = [&](pid_t pid) {
    const auto front = workspace.frontmostApplication();
    return front && front->processIdentifier == pid;
  };
  ASSERT_TRUE(eventually([&] { return isFront(picker.pid()); }));

  constexpr int kRounds = 30;
  constexpr int kReadsPerMoment = 4;
  int reads = 0;
  std::vector<std::string> wrong;
  const auto readsDescribe = [&](const std::string& label, const std::string& moment) {
    for (int read = 0; read < kReadsPerMoment; ++read, ++reads) {
      const ContextReading reading = reader.read(workspace.frontmostApplication());
      const auto found = reading.context ? reading.context->fieldLabel : std::nullopt;
      if (found != label) {
        wrong.push_back(moment + ", read " + std::to_string(read) + ": " + label + " read as " +
                        (reading.context ? reading.context->fieldRole.value_or("(no role)") + " " +
                                               found.value_or("(no label)")
                                         : "(no context)"));
      }
    }
  };
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t index = static_cast<std::size_t>(round) % fields.size();
    const std::string& label = labels[index];
    probe.activate(*firefoxWindow);
    ASSERT_TRUE(eventually([&] { return isFront(page.pid()); }));
    probe.movePointer(centres[index]);
    probe.pressButton();
    probe.releaseButton();
    ASSERT_TRUE(eventually([&] {
      return ax.copyAttribute(fields[index].element, "AXFocused").value == platform::AXValue(true);
    })) << "the click did not focus "
        << label;

    probe.chord({XK_Control_L, XK_space});
    readsDescribe(label, "round " + std::to_string(round) + " after the shortcut");
    // The picker takes the keyboard and gives it back when it closes.
    picker.present();
    ASSERT_TRUE(eventually([&] { return isFront(picker.pid()); }));
    probe.activate(*firefoxWindow);
    ASSERT_TRUE(eventually([&] { return isFront(page.pid()); }));
    readsDescribe(label, "round " + std::to_string(round) + " after the picker");
  }
  probe.ungrabKey(XK_space, control);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << reads
                             << " reads described another element, first: " << wrong.front();
}

TEST_F(FirefoxEndToEnd, PageHostIsTheLoopbackAddress) {
  readField("Vollständiger Name");
  platform::ThreadPoolExecutor executor(1);
  platform::QtScheduler scheduler;
  app::URLHostReader hosts(ax, workspace, clock, executor, scheduler);

  // A lookup gives up after 0.4 s; on a loaded machine one may, so a few are allowed.
  std::optional<std::string> found;
  for (int attempt = 0; attempt < 5 && !found; ++attempt) {
    std::optional<std::optional<std::string>> host;
    auto task = hostInto(host, hosts, "firefox-esr");
    ASSERT_TRUE(eventually([&] {
      QCoreApplication::processEvents();
      return host.has_value();
    }));
    found = *host;
  }
  EXPECT_EQ(found, std::optional<std::string>("127.0.0.1"));
}

}  // namespace
}  // namespace textorra::e2e
