/*
 * Runs the hotkey service against a real X server and checks which callbacks its chords reach and
 * which problems it reports. The fixture opens the connections and SetUp() builds the center, but
 * each test calls start() itself, so that it can first let a probe grab a chord as a competing
 * client. Callbacks append to one list, which the tests wait on by length and then compare as a
 * whole. Locks, held keys and grabs live in the server, so tests undo them before they assert on
 * the outcome.
 */
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "app/shell/HotkeyService.h"
#include "platform/input/ModifierMapping.h"
#include "platform/input/linux/X11HotkeyRegistrar.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/support/Fakes.h"

namespace textorra::app {
namespace {

namespace ModifierFlag = platform::ModifierFlag;
namespace VirtualKey = platform::VirtualKey;
using platform::ShortcutName;

constexpr int kTimeoutMs = 5000;

// The order of the members matters: they are destroyed from the last to the first, so the service
// goes before its center, the center before the registrar and the defaults, and the probe last.
class HotkeyServiceEndToEndTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use the registrar, the
  // keys and the center without checking them again.
  void SetUp() override {
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    ASSERT_TRUE(registrar) << "the hotkey backend could not open the display";
    ASSERT_TRUE(keys) << "XTest is missing";
    center = std::make_unique<platform::ShortcutCenter>(defaults, *registrar);
  }

  void start() {
    service = std::make_unique<HotkeyService>(*center);
    service->onPress = [this] { calls.push_back("onPress"); };
    service->onFillForm = [this] { calls.push_back("onFillForm"); };
  }

  bool waitForCalls(std::size_t count) {
    return QTest::qWaitFor([&] { return calls.size() >= count; }, kTimeoutMs);
  }

  // X delivers events in order: once this chord's call is in, a stray call of an earlier
  // press would be in too.
  bool markerArrived() {
    // The count is taken before the post, so with four calls so far the wait is for a fifth. A
    // stray call can satisfy that wait too, which is why the last entry is checked and the tests
    // compare the whole list afterwards.
    const std::size_t before = calls.size();
    keys->post(VirtualKey::space, ModifierFlag::control | ModifierFlag::shift);
    return waitForCalls(before + 1) && calls.back() == "onFillForm";
  }

  e2e::DesktopProbe probe;
  testing::FakeDefaultsStore defaults;
  std::unique_ptr<platform::X11HotkeyRegistrar> registrar = platform::X11HotkeyRegistrar::open();
  std::unique_ptr<platform::XTestKeyStrokePoster> keys = platform::XTestKeyStrokePoster::open();
  std::unique_ptr<platform::ShortcutCenter> center;
  std::unique_ptr<HotkeyService> service;
  std::vector<std::string> calls;
};

TEST_F(HotkeyServiceEndToEndTest, BothChordsCallTheirCallbacksOnceEachAlsoWithNumLock) {
  start();
  keys->post(VirtualKey::space, ModifierFlag::control);
  ASSERT_TRUE(waitForCalls(1));
  keys->post(VirtualKey::space, ModifierFlag::control | ModifierFlag::shift);
  ASSERT_TRUE(waitForCalls(2));

  // X reports Num Lock as a modifier, and a key grab matches only its exact modifiers, so a chord
  // grabbed without it would stay silent from here on.
  probe.tapKey(XK_Num_Lock);
  ASSERT_TRUE(probe.isNumLockOn());
  keys->post(VirtualKey::space, ModifierFlag::control | ModifierFlag::shift);
  keys->post(VirtualKey::space, ModifierFlag::control);
  const bool arrived = waitForCalls(4);
  // Switched off before the expectations, since the lock would outlast a test that ends early.
  probe.tapKey(XK_Num_Lock);
  EXPECT_TRUE(arrived);
  ASSERT_TRUE(markerArrived());
  EXPECT_EQ(calls, (std::vector<std::string>{"onPress", "onFillForm", "onFillForm", "onPress",
                                             "onFillForm"}));
}

TEST_F(HotkeyServiceEndToEndTest, AHeldChordFiresOnce) {
  start();
  // Single key events instead of post(), so that no release comes between the presses.
  probe.keyDown(XK_Control_L);
  probe.keyDown(XK_space);
  // Auto-repeat: further presses of the held key without a release in between.
  probe.keyDown(XK_space);
  probe.keyDown(XK_space);
  const bool arrived = waitForCalls(1);
  probe.keyUp(XK_space);
  probe.keyUp(XK_Control_L);
  ASSERT_TRUE(arrived);
  ASSERT_TRUE(markerArrived());
  EXPECT_EQ(calls, (std::vector<std::string>{"onPress", "onFillForm"}));

  // Released and pressed again: a new press.
  keys->post(VirtualKey::space, ModifierFlag::control);
  EXPECT_TRUE(waitForCalls(3));
}

TEST_F(HotkeyServiceEndToEndTest, AChordAnotherClientHoldsIsReportedWhileTheOtherWorks) {
  const unsigned int control = platform::ModifierMapping::grabModifierMask(ModifierFlag::control);
  // The probe has its own connection, so to the server it is another client. A key with given
  // modifiers can be grabbed on a window by one client only, so this grab must come before
  // start().
  ASSERT_TRUE(probe.grabKey(XK_space, control));
  start();

  EXPECT_EQ(service->problem(ShortcutName::openPanel),
            "Ein anderes Programm benutzt dieses Tastenkürzel schon.");
  // The fill-form chord adds Shift, which the probe's grab does not cover, so it stays available.
  EXPECT_EQ(service->problem(ShortcutName::fillForm), std::nullopt);
  keys->post(VirtualKey::space, ModifierFlag::control | ModifierFlag::shift);
  const bool arrived = waitForCalls(1);
  probe.ungrabKey(XK_space, control);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(calls, std::vector<std::string>{"onFillForm"});
}

// X tells nobody when a grab is let go: the chord is ours within a few seconds, whether
// the client that held it lets go and stays or ends.
TEST_F(HotkeyServiceEndToEndTest, AChordAnotherClientHeldIsOursOnceItIsFree) {
  const unsigned int control = platform::ModifierMapping::grabModifierMask(ModifierFlag::control);
  for (const bool holderEnds : {false, true}) {
    SCOPED_TRACE(holderEnds ? "the holder ends" : "the holder lets go");
    // The old service must be gone before the holder grabs the chord, or the second round would
    // find it still taken by the first round's service.
    service.reset();
    calls.clear();
    // A second probe, so that one client can end while the fixture's own stays connected.
    auto holder = std::make_unique<e2e::DesktopProbe>();
    ASSERT_TRUE(holder->grabKey(XK_space, control));
    start();
    ASSERT_TRUE(service->problem(ShortcutName::openPanel).has_value());

    if (holderEnds) {
      holder.reset();
    } else {
      holder->ungrabKey(XK_space, control);
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !service->problem(ShortcutName::openPanel).has_value(); }, kTimeoutMs));
    keys->post(VirtualKey::space, ModifierFlag::control);
    EXPECT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls, std::vector<std::string>{"onPress"});
  }
}

TEST_F(HotkeyServiceEndToEndTest, AChordLostAfterAKeyboardMapChangeIsReported) {
  start();
  std::vector<std::string> changes;
  const Connection connection =
      service->changed().connect([&changes](const std::string& name) { changes.push_back(name); });
  // Another client holds Control on the keycode that Space is about to move to.
  const unsigned int control = platform::ModifierMapping::grabModifierMask(ModifierFlag::control);
  const unsigned int keycode = probe.unusedKeycode();
  // Zero means that no keycode is free, and XGrabKey would take it for any key.
  ASSERT_NE(keycode, 0U);
  ASSERT_TRUE(probe.grabKeycode(keycode, control));

  ASSERT_TRUE(probe.moveKeysym(XK_space, keycode));
  const bool reported = QTest::qWaitFor(
      [this] { return service->problem(ShortcutName::openPanel).has_value(); }, kTimeoutMs);
  probe.ungrabKeycode(keycode, control);
  probe.restoreKeyboardMap();
  ASSERT_TRUE(reported);
  EXPECT_EQ(*service->problem(ShortcutName::openPanel),
            "Ein anderes Programm benutzt dieses Tastenkürzel schon.");
  // The slot was connected after start(), so the list holds only what the new map caused. Control
  // with Shift is free on the new keycode, so fillForm is not in it.
  EXPECT_EQ(changes, std::vector<std::string>{"openPanel"});
  EXPECT_EQ(service->problem(ShortcutName::fillForm), std::nullopt);
}

}  // namespace
}  // namespace textorra::app
