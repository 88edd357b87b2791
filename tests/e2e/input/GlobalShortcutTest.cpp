/*
 * Checks global shortcuts against a real X server: the registrar grabs Control-Space, XTest
 * strokes press it, and the probe plays the other client that competes for the key. Handlers only
 * count presses or store a failure, and the tests run the event loop with qWaitFor until those
 * values change. Num Lock, the keyboard map and the probe's grabs belong to the whole display, so
 * tests put them back, often before checking results they have saved in local variables.
 */
#include <QTest>
#include <memory>
#include <optional>
#include <variant>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/input/ModifierMapping.h"
#include "platform/input/linux/X11HotkeyRegistrar.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "tests/e2e/support/DesktopProbe.h"

namespace textorra::platform {
namespace {

constexpr int kTimeoutMs = 5000;
constexpr Shortcut kControlSpace{VirtualKey::space, ModifierFlag::control};

class GlobalShortcutTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, which uses registrar and keys without checking them
  // for null.
  void SetUp() override {
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    ASSERT_TRUE(registrar) << "the hotkey backend could not open the display";
    ASSERT_TRUE(keys) << "XTest is missing";
  }

  // Gives null for whatever failure the registrar returns; a test that needs the reason calls
  // registerHotkey itself. The caller must keep the result, because destroying it releases the
  // key.
  std::unique_ptr<HotkeyRegistration> registerControlSpace() {
    auto result = registrar->registerHotkey(
        kControlSpace, [this] { ++presses; }, [this](HotkeyFailure failure) { lost = failure; });
    auto* registration = std::get_if<std::unique_ptr<HotkeyRegistration>>(&result);
    return registration ? std::move(*registration) : nullptr;
  }

  e2e::DesktopProbe probe;
  std::unique_ptr<X11HotkeyRegistrar> registrar = X11HotkeyRegistrar::open();
  std::unique_ptr<XTestKeyStrokePoster> keys = XTestKeyStrokePoster::open();
  int presses = 0;
  std::optional<HotkeyFailure> lost;
};

TEST_F(GlobalShortcutTest, ControlSpaceOnTheKeyboardCallsItsHandlerAlsoWithNumLock) {
  const auto registration = registerControlSpace();
  ASSERT_TRUE(registration);

  keys->post(VirtualKey::space, ModifierFlag::control);
  ASSERT_TRUE(QTest::qWaitFor([this] { return presses == 1; }, kTimeoutMs));

  // An X grab matches the exact modifier state, and Num Lock is one of its bits, so Control-Space
  // with Num Lock on needs a grab of its own.
  probe.tapKey(XK_Num_Lock);
  ASSERT_TRUE(probe.isNumLockOn());
  keys->post(VirtualKey::space, ModifierFlag::control);
  const bool pressedWithNumLock = QTest::qWaitFor([this] { return presses == 2; }, kTimeoutMs);
  // Switched back before the result is checked, so that a failed expectation does not leave Num
  // Lock on.
  probe.tapKey(XK_Num_Lock);
  EXPECT_TRUE(pressedWithNumLock);
  EXPECT_FALSE(probe.isNumLockOn());

  // Other modifiers are another shortcut: the next Control-Space arrives alone.
  keys->post(VirtualKey::space, ModifierFlag::control | ModifierFlag::shift);
  keys->post(VirtualKey::space, ModifierFlag::option);
  keys->post(VirtualKey::space, 0);
  keys->post(VirtualKey::space, ModifierFlag::control);
  // The count stands at 2 and only the last of the four strokes may raise it, to 3. Waiting for at
  // least 3 lets a surplus press end the wait too, instead of using up the timeout.
  ASSERT_TRUE(QTest::qWaitFor([this] { return presses >= 3; }, kTimeoutMs));
  EXPECT_EQ(presses, 3);
}

TEST_F(GlobalShortcutTest, AShortcutAnotherClientHoldsCannotBeRegistered) {
  const unsigned int control = ModifierMapping::grabModifierMask(ModifierFlag::control);
  ASSERT_TRUE(probe.grabKey(XK_space, control));

  auto result = registrar->registerHotkey(kControlSpace, [this] { ++presses; }, {});
  // The refusal comes back in the result itself, so no failure handler is passed.
  ASSERT_TRUE(std::holds_alternative<HotkeyFailure>(result));
  EXPECT_EQ(std::get<HotkeyFailure>(result), HotkeyFailure::takenByAnotherApplication);

  probe.ungrabKey(XK_space, control);
  // The refused attempt must not block a later one: once the probe lets go, the same registrar
  // gets the key. This registration is temporary and ends with the statement.
  EXPECT_TRUE(registerControlSpace());
}

TEST_F(GlobalShortcutTest, UnregisteringReleasesTheKeyForOtherClients) {
  const unsigned int control = ModifierMapping::grabModifierMask(ModifierFlag::control);
  auto registration = registerControlSpace();
  ASSERT_TRUE(registration);
  EXPECT_FALSE(probe.grabKey(XK_space, control));

  // The registration owns the grab. The probe tries right afterwards without waiting, so the
  // release has to reach the server before reset() returns.
  registration.reset();
  EXPECT_TRUE(probe.grabKey(XK_space, control));
  probe.ungrabKey(XK_space, control);
}

TEST_F(GlobalShortcutTest, OneShortcutCannotBeRegisteredTwice) {
  const auto first = registerControlSpace();
  ASSERT_TRUE(first);
  // The first registration is still alive here, which is what makes the second one fail.
  EXPECT_FALSE(registerControlSpace());
}

TEST_F(GlobalShortcutTest, AShortcutWhoseKeyMovesFiresAtItsNewKeycodeAndLetsGoOfTheOld) {
  const auto registration = registerControlSpace();
  ASSERT_TRUE(registration);
  const unsigned int control = ModifierMapping::grabModifierMask(ModifierFlag::control);
  // Looked up before the move, since afterwards the keysym leads to the other keycode.
  const unsigned int spaceKeycode = probe.keycode(XK_space);
  const unsigned int keycode = probe.unusedKeycode();
  ASSERT_NE(keycode, 0U);

  ASSERT_TRUE(probe.moveKeysym(XK_space, keycode));
  // The old keycode is let go only once the new one is grabbed: then the move is done.
  const bool oldKeyFree =
      QTest::qWaitFor([&] { return probe.grabKeycode(spaceKeycode, control); }, kTimeoutMs);
  // The wait succeeds by taking the grab, so the probe now holds the old keycode and has to give
  // it back.
  probe.ungrabKeycode(spaceKeycode, control);
  const bool newKeyHeld = !probe.grabKeycode(keycode, control);
  // If the probe did get the new keycode, it lets go again so that it does not catch the stroke
  // below.
  if (!newKeyHeld) {
    probe.ungrabKeycode(keycode, control);
  }
  keys->post(VirtualKey::space, ModifierFlag::control);
  const bool pressed = QTest::qWaitFor([this] { return presses == 1; }, kTimeoutMs);
  probe.restoreKeyboardMap();
  EXPECT_TRUE(oldKeyFree);
  EXPECT_TRUE(newKeyHeld);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(lost.has_value());
}

TEST_F(GlobalShortcutTest, AGrabLostAfterAKeyboardMapChangeIsReported) {
  const auto registration = registerControlSpace();
  ASSERT_TRUE(registration);
  // Another client holds Control on the keycode that Space is about to move to.
  const unsigned int control = ModifierMapping::grabModifierMask(ModifierFlag::control);
  const unsigned int keycode = probe.unusedKeycode();
  ASSERT_NE(keycode, 0U);
  // Taken before the move, so that the registrar finds the new keycode occupied when it follows
  // the keysym.
  ASSERT_TRUE(probe.grabKeycode(keycode, control));

  const unsigned int spaceKeycode = probe.keycode(XK_space);
  ASSERT_TRUE(probe.moveKeysym(XK_space, keycode));
  const bool reported = QTest::qWaitFor([this] { return lost.has_value(); }, kTimeoutMs);
  // The lost shortcut holds nothing any more: the other client can take the old key too.
  const bool oldKeyFree = probe.grabKeycode(spaceKeycode, control);
  probe.ungrabKeycode(spaceKeycode, control);
  probe.ungrabKeycode(keycode, control);
  // Grabs and map are put back before the fatal check, which would leave the test at once. That
  // check also guards the dereference of lost.
  probe.restoreKeyboardMap();
  ASSERT_TRUE(reported);
  EXPECT_EQ(*lost, HotkeyFailure::takenByAnotherApplication);
  EXPECT_TRUE(oldKeyFree);
}

}  // namespace
}  // namespace textorra::platform
