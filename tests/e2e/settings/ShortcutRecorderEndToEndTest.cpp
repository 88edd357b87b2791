/*
 * Checks with faked key strokes on a real X display that a chord recorded in the recorder replaces
 * the default one. The registrar, the center, the service and the recorder are built one on top of
 * the other, and both service callbacks append to one list of calls. The steps depend on their
 * order: the default chord first, then the recording in a focused window, then the old chord, the
 * new one and a marker.
 */
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/ShortcutRecorder.h"
#include "platform/input/linux/X11HotkeyRegistrar.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/support/Fakes.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

using testing::namedChild;

namespace ModifierFlag = platform::ModifierFlag;
namespace VirtualKey = platform::VirtualKey;
using platform::ShortcutName;

constexpr int kTimeoutMs = 5000;
constexpr platform::VirtualKeyCode kKeyK = 40;

TEST(ShortcutRecorderEndToEndTest, ARecordedChordOpensThePickerAndTheOldOneNoLonger) {
  e2e::DesktopProbe probe;
  ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
  const auto registrar = platform::X11HotkeyRegistrar::open();
  const auto keys = platform::XTestKeyStrokePoster::open();
  ASSERT_TRUE(registrar && keys);
  // These locals are destroyed in reverse order, so the recorder goes before the service and the
  // center it was given, and the center before the registrar and the defaults.
  testing::FakeDefaultsStore defaults;
  platform::ShortcutCenter center(defaults, *registrar);
  HotkeyService hotkeys(center);
  std::vector<std::string> calls;
  hotkeys.onPress = [&calls] { calls.emplace_back("onPress"); };
  hotkeys.onFillForm = [&calls] { calls.emplace_back("onFillForm"); };
  const auto waitForCalls = [&calls](std::size_t count) {
    return QTest::qWaitFor([&] { return calls.size() >= count; }, kTimeoutMs);
  };

  // The later silence of this chord proves something only because it is seen to work here.
  keys->post(VirtualKey::space, ModifierFlag::control);
  ASSERT_TRUE(waitForCalls(1)) << "the default chord fires before the recording";

  ShortcutRecorder recorder(
      QStringLiteral("Tastenkürzel"),
      std::make_unique<ShortcutRecording>(
          center, hotkeys, ShortcutName::openPanel,
          std::vector<ShortcutRecording::OtherName>{{ShortcutName::fillForm, "Formular füllen"}},
          [] { return nlohmann::json::object(); }));
  recorder.setWindowTitle(QStringLiteral("Aufnahme"));
  recorder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&recorder));
  const auto window = static_cast<unsigned long>(recorder.winId());
  probe.activate(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.hasFocus(window); }, kTimeoutMs));

  QTest::mouseClick(&namedChild<QPushButton>(recorder, "recordButton"), Qt::LeftButton);
  ASSERT_EQ(namedChild<QPushButton>(recorder, "recordButton").text(),
            QStringLiteral("Tastenkombination drücken …"));
  // The window manager's focus reaches Qt's own bookkeeping a moment after the X server's.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return namedChild<QPushButton>(recorder, "recordButton").hasFocus(); }, kTimeoutMs));
  keys->post(kKeyK, ModifierFlag::control | ModifierFlag::option);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return namedChild<QPushButton>(recorder, "recordButton").text() ==
               QStringLiteral("Strg+Alt+K");
      },
      kTimeoutMs));
  EXPECT_FALSE(namedChild<QLabel>(recorder, "shortcutWarning").isVisible());
  // The one call is still the default chord's from the start, so the recorded stroke went to the
  // recorder alone.
  EXPECT_EQ(calls.size(), 1U) << "nothing fired while recording";

  // The old chord first, then the new one, then the fill-form chord as a marker: X delivers
  // in order, so a stray call of the old chord would be in before the marker's.
  keys->post(VirtualKey::space, ModifierFlag::control);
  keys->post(kKeyK, ModifierFlag::control | ModifierFlag::option);
  keys->post(VirtualKey::space, ModifierFlag::control | ModifierFlag::shift);
  ASSERT_TRUE(waitForCalls(3));
  // One onPress dates from before the recording, the other from the new chord. If the old chord
  // still fired, the list would begin with three onPress and differ, even if the wait ended before
  // the marker's call.
  EXPECT_EQ(calls, (std::vector<std::string>{"onPress", "onPress", "onFillForm"}));
}

}  // namespace
}  // namespace textorra::app
