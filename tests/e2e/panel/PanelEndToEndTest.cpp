#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "app/panel/PanelController.h"
#include "app/shell/Toast.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/screens/linux/QtScreens.h"
#include "platform/system/linux/QtScheduler.h"
#include "tests/app/panel/FakePanelPermissions.h"
#include "tests/contract/AccessibilityReading.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

// The picker's window, found as a user's tools would find it.
platform::KeyPanel& pickerWindow() {
  return textorra::testing::windowHolding<platform::KeyPanel>("pickerPanel");
}

constexpr int kTimeoutMs = 10000;

// The primary screen on the left, a smaller one to its right with the tops aligned.
const QRect kPrimary(0, 0, 1280, 1080);
const QRect kSecond(1280, 0, 640, 480);

Snippet entry(const std::string& id, const std::string& title) {
  return Snippet(id, title, {}, std::nullopt, std::nullopt, "Wert", false, SnippetStorage::file);
}

class PanelEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    ASSERT_TRUE(layout.isActive()) << "the X server cannot split its screen into monitors";
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
          return QGuiApplication::screens().size() == 2 &&
                 QGuiApplication::primaryScreen()->geometry() == kPrimary;
        },
        kTimeoutMs));
    ASSERT_TRUE(formState([](const auto& state) { return state.active && state.focus == "Name"; }))
        << "the form window never became active";
  }

  bool formState(const std::function<bool(const e2e::FormFixture::State&)>& condition) {
    return QTest::qWaitFor(
        [&] {
          const auto state = form.state();
          return state && condition(*state);
        },
        kTimeoutMs);
  }

  e2e::DesktopProbe probe;
  e2e::MonitorLayout layout{probe, {kPrimary, kSecond}};
  e2e::FormFixture form;
  platform::QtScreens screens;
};

TEST_F(PanelEndToEnd, ThePanelSitsBelowTheFieldOnTheSecondScreenAndCancelsOnceWhenLeft) {
  textorra::testing::CountingRandomSource random;
  textorra::testing::ManualScheduler clockScheduler;
  textorra::testing::ManualClock clock(clockScheduler, 800000000);
  PanelModel model(TavoThresholds::standard, random, clock);
  textorra::testing::FakePanelPermissions permissions;
  int cancels = 0;
  std::optional<PanelController> controller;
  controller.emplace(
      model, permissions, screens, [](const Snippet&) {},
      [&] {
        ++cancels;
        controller->hide();  // as closing the picker does
      },
      [] {}, [](const std::string&) {}, [] {});
  model.open(std::nullopt, {entry("a", "Adresse"), entry("b", "Bank"), entry("c", "Name")}, {}, {});

  // A field on the second screen, 100 points below the desktop's top: the panel's top
  // edge comes 6 points below the field's bottom, at the height three rows want.
  controller->show(Rect{1300, 100, 200, 24});
  const auto window = pickerWindow().winId();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return probe.rootPosition(window) == QPoint(1300, 130); }, kTimeoutMs))
      << "the panel is at " << probe.rootPosition(window).value_or(QPoint()).x() << ","
      << probe.rootPosition(window).value_or(QPoint()).y();
  EXPECT_EQ(pickerWindow().height(), 216);
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe.hasFocus(window); }, kTimeoutMs));
  EXPECT_TRUE(formState([](const auto& state) { return !state.active; }));

  // Typing reaches the search field.
  QTest::keyClicks(QApplication::focusWidget(), "ban");
  EXPECT_EQ(model.query(), "ban");

  const auto formWindow = probe.windowTitled("Rechnungsadresse");
  ASSERT_TRUE(formWindow);
  probe.activate(*formWindow);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cancels == 1; }, kTimeoutMs));
  EXPECT_TRUE(formState([](const auto& state) { return state.active; }));
  // Once no window of ours has the focus, and every event the server sent us is handled,
  // the panel has nothing more to lose.
  EXPECT_TRUE(
      QTest::qWaitFor([] { return QGuiApplication::focusWindow() == nullptr; }, kTimeoutMs));
  QGuiApplication::sync();
  QCoreApplication::processEvents();
  EXPECT_EQ(cancels, 1) << "once; the hidden panel's loss of the keyboard is no cancel";
  EXPECT_FALSE(controller->isVisible());
}

QWidget* shownToast() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "toast" && widget->isVisible()) {
      return widget;
    }
  }
  return nullptr;
}

TEST_F(PanelEndToEnd, AToastLeavesTheKeyboardWithTheFormAndGoesAway) {
  probe.movePointer({600, 500});  // the main screen is the pointer's: the primary one
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screens.mainScreen() && screens.mainScreen()->frame.x == 0; }, kTimeoutMs));
  platform::QtScheduler scheduler;
  Toast toast(scheduler, screens);
  toast.show("Kopiert");
  QWidget* shown = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = shownToast()) != nullptr; }, kTimeoutMs));
  const auto window = shown->winId();
  const QPoint expected(640 - shown->width() / 2, 1080 - 80 - shown->height());
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe.rootPosition(window) == expected; }, kTimeoutMs));
  // The toast is no window the window manager handles: the keyboard could only go to it by
  // a request of ours, and the server has handled all of them after this.
  QGuiApplication::sync();
  EXPECT_TRUE(formState([](const auto& state) { return state.active && state.focus == "Name"; }))
      << "the form keeps the keyboard";
  EXPECT_FALSE(probe.hasFocus(window));

  EXPECT_TRUE(QTest::qWaitFor([] { return shownToast() == nullptr; }, 5000));
}

// Reads the picker of another process through the accessibility bus.
TEST_F(PanelEndToEnd, TheViewsNamesAndHintsAreReadableThroughTheAccessibilityBus) {
  QProcess fixture;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  fixture.setProcessEnvironment(environment);
  fixture.start(QString::fromUtf8(TEXTORRA_PANEL_WINDOW_FIXTURE), {});
  ASSERT_TRUE(fixture.waitForStarted());
  platform::AtspiAccessibility ax;
  ax.setMessagingTimeout(ax.systemWide(), 1);
  const auto pid = static_cast<pid_t>(fixture.processId());

  // Every element's title and description, depth first.
  std::function<void(const platform::AXElement&, int, std::vector<std::string>&)> walk =
      [&](const platform::AXElement& element, int depth, std::vector<std::string>& texts) {
        texts.push_back(contract::textOf(ax, element, "AXRole").value_or("") + "|" +
                        contract::textOf(ax, element, "AXTitle").value_or("") + "|" +
                        contract::textOf(ax, element, "AXDescription").value_or(""));
        const auto children = ax.copyAttribute(element, "AXChildren");
        if (depth > 14 || !children.ok()) {
          return;
        }
        if (const auto* list = std::get_if<std::vector<platform::AXElement>>(&*children.value)) {
          for (const auto& child : *list) {
            walk(child, depth + 1, texts);
          }
        }
      };
  const auto contains = [](const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
      return text.find(part) != std::string::npos;
    });
  };
  std::vector<std::string> texts;
  EXPECT_TRUE(e2e::eventually([&] {
    texts.clear();
    walk(ax.application(pid), 0, texts);
    // Qt gives its line edits AT-SPI's plain text role, which reads as a text area.
    const bool searchField = std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
      return text.starts_with("AXText") && text.find("|Snippet suchen|") != std::string::npos;
    });
    return searchField && contains(texts, "|IBAN|DE89 3704, Einfügen mit Strg+1");
  })) <<
      [&] {
        std::string all;
        for (const auto& text : texts) {
          all += text + "\n";
        }
        return all;
      }();
  EXPECT_TRUE(contains(texts, "|Name|Erika, Einfügen mit Strg+2"));
  EXPECT_TRUE(contains(texts, "Ohne Bedienungshilfen landet der Wert nur in der Zwischenablage."));
  fixture.kill();
  fixture.waitForFinished();
}

}  // namespace
}  // namespace textorra::app
