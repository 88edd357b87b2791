/*
 * Exercises ShortcutCenter between a fake settings store and a fake hotkey registrar. The store
 * supplies the recorded shortcuts, the center registers them once a handler listens, and the
 * registrar plays the desktop: it delivers presses, refuses shortcuts held elsewhere, and takes
 * registrations away. Tests therefore usually call listen() first and then change, lose or press
 * shortcuts. Results are read from the center's state, the registrar's registrations and the list
 * of handlers that ran.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/ShortcutCenter.h"
#include "platform/input/fake/FakeHotkeyRegistrar.h"
#include "tests/support/Fakes.h"

namespace textorra::platform {
namespace {

constexpr Shortcut kControlSpace{VirtualKey::space, ModifierFlag::control};
constexpr Shortcut kControlShiftSpace{VirtualKey::space,
                                      ModifierFlag::control | ModifierFlag::shift};
constexpr Shortcut kSuperV{VirtualKey::v, ModifierFlag::command};

// The store and the registrar are declared before the center because its initializer uses them,
// and they are destroyed after it.
class ShortcutCenterTest : public ::testing::Test {
 protected:
  // Kept apart from the construction, because listening is what triggers registration; some tests
  // have to prepare the registrar or the store first.
  void listen() {
    center.onKeyDown(ShortcutName::openPanel, [this] { presses.push_back("openPanel"); });
    center.onKeyDown(ShortcutName::fillForm, [this] { presses.push_back("fillForm"); });
  }

  testing::FakeDefaultsStore defaults;
  FakeHotkeyRegistrar registrar;
  ShortcutCenter center{defaults, registrar};
  // Names of the shortcuts whose handlers ran, in the order of the presses.
  std::vector<std::string> presses;
};

TEST_F(ShortcutCenterTest, DefaultsApplyWithoutWritingAnything) {
  EXPECT_EQ(center.shortcut(ShortcutName::openPanel), kControlSpace);
  EXPECT_EQ(center.shortcut(ShortcutName::fillForm), kControlShiftSpace);
  listen();
  // A default must be read without being stored; otherwise it would look like something the user
  // had recorded.
  EXPECT_TRUE(defaults.writes.empty());
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::registered);

  // Pressed in the opposite order to the registration, so a handler tied to the wrong shortcut
  // would show up in the list.
  EXPECT_TRUE(registrar.press(kControlShiftSpace));
  EXPECT_TRUE(registrar.press(kControlSpace));
  EXPECT_EQ(presses, (std::vector<std::string>{"fillForm", "openPanel"}));
}

// The shortcut is stored, yet its state is notSet, because the state describes the registration
// and there is none without a handler.
TEST_F(ShortcutCenterTest, NothingIsRegisteredUntilSomebodyListens) {
  center.setShortcut(ShortcutName::openPanel, kSuperV);
  EXPECT_EQ(registrar.registeredCount(), 0U);
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::notSet);
}

TEST_F(ShortcutCenterTest, ARecordedShortcutReplacesTheOldOneAndSurvivesARestart) {
  listen();
  center.setShortcut(ShortcutName::openPanel, kSuperV);

  EXPECT_FALSE(registrar.isRegistered(kControlSpace));
  EXPECT_TRUE(registrar.press(kSuperV));
  EXPECT_EQ(presses, std::vector<std::string>{"openPanel"});

  // A second center with a fresh registrar plays the restarted program. Only the store is shared,
  // so whatever it knows must have been written there.
  FakeHotkeyRegistrar laterRegistrar;
  ShortcutCenter later(defaults, laterRegistrar);
  EXPECT_EQ(later.shortcut(ShortcutName::openPanel), kSuperV);
  EXPECT_EQ(later.shortcut(ShortcutName::fillForm), kControlShiftSpace);
}

// A removal has to be stored as such. If the entry were merely absent, the default would come
// back, both now and after a restart.
TEST_F(ShortcutCenterTest, ARemovedShortcutStaysRemovedAndLeavesTheOtherAlone) {
  listen();
  center.setShortcut(ShortcutName::openPanel, std::nullopt);

  EXPECT_EQ(center.shortcut(ShortcutName::openPanel), std::nullopt);
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::notSet);
  EXPECT_FALSE(registrar.press(kControlSpace));
  EXPECT_TRUE(registrar.press(kControlShiftSpace));

  FakeHotkeyRegistrar laterRegistrar;
  EXPECT_EQ(ShortcutCenter(defaults, laterRegistrar).shortcut(ShortcutName::openPanel),
            std::nullopt);
}

// Each value breaks one rule: a string instead of a list, three entries instead of two, text in
// place of a number, a negative key code, and 70000, which is beyond the 16-bit limit of 65535.
// All of them must give the default rather than an empty shortcut, which would mean removed.
TEST_F(ShortcutCenterTest, UnreadableStoredValuesFallBackToTheDefault) {
  const std::string key = ShortcutCenter::defaultsKey(ShortcutName::openPanel);
  const DefaultsValue::List three{DefaultsValue{std::int64_t{1}}, DefaultsValue{std::int64_t{2}},
                                  DefaultsValue{std::int64_t{3}}};
  const DefaultsValue::List textual{DefaultsValue{std::string("9")},
                                    DefaultsValue{std::int64_t{0}}};
  const DefaultsValue::List negative{DefaultsValue{std::int64_t{-1}},
                                     DefaultsValue{std::int64_t{0}}};
  const DefaultsValue::List tooLarge{DefaultsValue{std::int64_t{70000}},
                                     DefaultsValue{std::int64_t{0}}};
  for (const DefaultsValue& stored :
       {DefaultsValue{std::string("Strg+V")}, DefaultsValue{three}, DefaultsValue{textual},
        DefaultsValue{negative}, DefaultsValue{tooLarge}}) {
    defaults.set(key, stored);
    EXPECT_EQ(center.shortcut(ShortcutName::openPanel), kControlSpace);
  }
}

TEST_F(ShortcutCenterTest, AShortcutAnotherProgramHoldsIsReportedAsFailed) {
  // Has to happen before listen(), since that is when the registration is tried and refused.
  registrar.taken.insert({kControlSpace.keyCode, kControlSpace.modifiers});
  listen();

  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::failed);
  EXPECT_EQ(center.failure(ShortcutName::openPanel), HotkeyFailure::takenByAnotherApplication);
  EXPECT_EQ(center.state(ShortcutName::fillForm), ShortcutState::registered);

  // Moving to a free shortcut must clear the earlier failure as well as change the state.
  center.setShortcut(ShortcutName::openPanel, kSuperV);
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::registered);
  EXPECT_EQ(center.failure(ShortcutName::openPanel), std::nullopt);
}

TEST_F(ShortcutCenterTest, ARegistrationTheDesktopTakesAwayLaterIsReportedAsFailed) {
  listen();
  std::vector<std::string> changes;
  // Declared after the list its callback writes to, so it is destroyed before that list.
  const Connection connection =
      center.changed.connect([&changes](const std::string& name) { changes.push_back(name); });

  // Here the registration succeeded first and ends later, so the failure reaches the center from
  // the registrar and not as the result of a call it made.
  ASSERT_TRUE(registrar.lose(kControlSpace, HotkeyFailure::takenByAnotherApplication));
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::failed);
  EXPECT_EQ(center.failure(ShortcutName::openPanel), HotkeyFailure::takenByAnotherApplication);
  // Exactly one notification, and only for the name that was hit.
  EXPECT_EQ(changes, std::vector<std::string>{"openPanel"});
  EXPECT_EQ(center.state(ShortcutName::fillForm), ShortcutState::registered);

  // Recording again registers again; the old registration's end frees nothing of the new.
  center.setShortcut(ShortcutName::openPanel, kControlSpace);
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::registered);
  EXPECT_TRUE(registrar.press(kControlSpace));
  EXPECT_EQ(presses, std::vector<std::string>{"openPanel"});
}

// The desktop offers a chance whenever a held shortcut may have come free; the center
// watches for one only while a shortcut has failed, whether at once or later.
TEST_F(ShortcutCenterTest, AShortcutAnotherProgramHeldIsTakenOnceItComesFree) {
  registrar.taken.insert({kControlSpace.keyCode, kControlSpace.modifiers});
  listen();
  std::vector<std::string> changes;
  const Connection connection =
      center.changed.connect([&changes](const std::string& name) { changes.push_back(name); });
  ASSERT_TRUE(registrar.isWatchingForFreedShortcuts());

  // The chance is offered while the shortcut is still held, so the new attempt fails like the
  // first. Listeners must not hear of it, or they would be notified on each chance without any
  // change.
  registrar.offerChance();
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::failed);
  EXPECT_TRUE(changes.empty()) << "still held: nothing changed";

  registrar.taken.clear();
  registrar.offerChance();
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::registered);
  EXPECT_EQ(changes, std::vector<std::string>{"openPanel"});
  EXPECT_TRUE(registrar.press(kControlSpace));
  EXPECT_EQ(presses, std::vector<std::string>{"openPanel"});
  // Once no shortcut is in a failed state, the watch has to end.
  EXPECT_FALSE(registrar.isWatchingForFreedShortcuts()) << "nothing left to wait for";

  // The second way into the failed state: a working registration is lost, and that must start the
  // watch again just as a refusal at the first attempt did.
  registrar.taken.insert({kControlShiftSpace.keyCode, kControlShiftSpace.modifiers});
  ASSERT_TRUE(registrar.lose(kControlShiftSpace, HotkeyFailure::takenByAnotherApplication));
  EXPECT_TRUE(registrar.isWatchingForFreedShortcuts());
  registrar.taken.clear();
  registrar.offerChance();
  EXPECT_EQ(center.state(ShortcutName::fillForm), ShortcutState::registered);
  EXPECT_FALSE(registrar.isWatchingForFreedShortcuts());
}

TEST_F(ShortcutCenterTest, TwoNamesCannotShareOneShortcutUntilOneMovesAway) {
  listen();
  center.setShortcut(ShortcutName::fillForm, kControlSpace);
  EXPECT_EQ(center.state(ShortcutName::fillForm), ShortcutState::failed);

  // Only openPanel is set here, yet fillForm becomes registered: giving up Control+Space has to
  // lead to another attempt for the name that was refused it.
  center.setShortcut(ShortcutName::openPanel, kSuperV);
  EXPECT_EQ(center.state(ShortcutName::fillForm), ShortcutState::registered);
  EXPECT_TRUE(registrar.press(kControlSpace));
  EXPECT_EQ(presses, std::vector<std::string>{"fillForm"});
}

// Pauses nest, and registrations return only when the last one is gone. The inner pause ends with
// its block while the outer one still holds, so nothing may be registered at that point.
TEST_F(ShortcutCenterTest, RecordingPausesEveryShortcutUntilTheLastPauseEnds) {
  listen();
  std::vector<std::string> changes;
  const Connection connection =
      center.changed.connect([&changes](const std::string& name) { changes.push_back(name); });
  {
    auto outer = center.pause();
    EXPECT_EQ(registrar.registeredCount(), 0U);
    EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::paused);
    {
      auto inner = center.pause();
      // Moving hands the pause over: the emptied object must not end it as well, or two pauses
      // would be counted as three ends and the outer one would lose its effect.
      auto moved = std::move(inner);
    }
    EXPECT_EQ(registrar.registeredCount(), 0U);
    // What the recorder stores while paused is registered when the pause ends.
    center.setShortcut(ShortcutName::openPanel, kSuperV);
    EXPECT_EQ(registrar.registeredCount(), 0U);
  }
  // Control+Space is not registered again, since the end of the pause uses what is stored now and
  // not what was registered before.
  EXPECT_EQ(center.state(ShortcutName::openPanel), ShortcutState::registered);
  EXPECT_TRUE(registrar.isRegistered(kSuperV));
  EXPECT_TRUE(registrar.isRegistered(kControlShiftSpace));
  EXPECT_FALSE(registrar.isRegistered(kControlSpace));
  EXPECT_FALSE(changes.empty());
}

// The handler replaces the very registration that is calling it. It still uses its captured
// pointer after setShortcut(), so the callable has to stay alive until it returns, even though its
// registration is already gone.
TEST_F(ShortcutCenterTest, AHandlerMayRecordANewShortcut) {
  center.onKeyDown(ShortcutName::openPanel, [this] {
    center.setShortcut(ShortcutName::openPanel, kSuperV);
    presses.push_back("openPanel");
  });
  EXPECT_TRUE(registrar.press(kControlSpace));
  EXPECT_EQ(presses, std::vector<std::string>{"openPanel"});
  EXPECT_TRUE(registrar.isRegistered(kSuperV));
}

}  // namespace
}  // namespace textorra::platform
