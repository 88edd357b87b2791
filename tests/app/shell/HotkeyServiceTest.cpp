/*
 * Runs HotkeyService on a real ShortcutCenter, with a fake registrar in place of the desktop and a
 * fake store for the settings. A simulated press goes from the registrar through the center to the
 * service's callback, which writes its name into a shared list. The tests compare that list, and
 * also the German descriptions and problems the service reports for each shortcut. A press returns
 * whether the chord is registered at all, which is separate from whether a callback ran.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/HotkeyService.h"
#include "platform/input/fake/FakeHotkeyRegistrar.h"
#include "tests/support/Fakes.h"

namespace textorra::app {
namespace {

using platform::HotkeyFailure;
namespace ModifierFlag = platform::ModifierFlag;
using platform::Shortcut;
using platform::ShortcutName;
namespace VirtualKey = platform::VirtualKey;

// The first two are the chords the service starts with when nothing is stored; the third is free
// and serves as a newly recorded one.
constexpr Shortcut kControlSpace{VirtualKey::space, ModifierFlag::control};
constexpr Shortcut kControlShiftSpace{VirtualKey::space,
                                      ModifierFlag::control | ModifierFlag::shift};
constexpr Shortcut kSuperV{VirtualKey::v, ModifierFlag::command};

class HotkeyServiceTest : public ::testing::Test {
 protected:
  // Kept apart from building the service, so that a test can press a chord before the callbacks
  // exist.
  void listen(HotkeyService& service) {
    service.onPress = [this] { calls.push_back("onPress"); };
    service.onFillForm = [this] { calls.push_back("onFillForm"); };
  }

  // The center is built on the store and the registrar, so both have to be declared before it.
  testing::FakeDefaultsStore defaults;
  platform::FakeHotkeyRegistrar registrar;
  platform::ShortcutCenter center{defaults, registrar};
  std::vector<std::string> calls;
};

TEST_F(HotkeyServiceTest, EachDefaultChordCallsItsOwnCallback) {
  HotkeyService service(center);
  // Pressed before anybody set the callbacks: nothing happens, nothing breaks.
  EXPECT_TRUE(registrar.press(kControlSpace));
  listen(service);

  EXPECT_TRUE(registrar.press(kControlShiftSpace));
  EXPECT_TRUE(registrar.press(kControlSpace));
  // Two entries for three presses: the one made before the callbacks were set is not delivered
  // later.
  EXPECT_EQ(calls, (std::vector<std::string>{"onFillForm", "onPress"}));
  EXPECT_EQ(service.description(ShortcutName::openPanel), "Strg+Leertaste");
  EXPECT_EQ(service.description(ShortcutName::fillForm), "Strg+Umschalt+Leertaste");
}

TEST_F(HotkeyServiceTest, RecordedAndClearedShortcutsTakeEffectAtOnce) {
  HotkeyService service(center);
  listen(service);

  center.setShortcut(ShortcutName::openPanel, kSuperV);
  // Recording a new chord also gives up the old one, otherwise both would open the panel.
  EXPECT_FALSE(registrar.press(kControlSpace));
  EXPECT_TRUE(registrar.press(kSuperV));
  EXPECT_EQ(service.description(ShortcutName::openPanel), "Super+V");

  center.setShortcut(ShortcutName::openPanel, std::nullopt);
  EXPECT_FALSE(registrar.press(kSuperV));
  EXPECT_EQ(service.description(ShortcutName::openPanel), std::nullopt);
  // A cleared shortcut is a choice and not a failure, so it has neither a description nor a
  // problem.
  EXPECT_EQ(service.problem(ShortcutName::openPanel), std::nullopt);
  EXPECT_TRUE(registrar.press(kControlShiftSpace));
  EXPECT_EQ(calls, (std::vector<std::string>{"onPress", "onFillForm"}));
}

TEST_F(HotkeyServiceTest, AChordAnotherProgramHoldsIsReportedWhileTheOtherWorks) {
  // The chord has to be taken before the service is built, because the service already has its
  // shortcuts registered when its constructor returns.
  registrar.taken.insert({kControlSpace.keyCode, kControlSpace.modifiers});
  HotkeyService service(center);
  listen(service);

  EXPECT_EQ(service.problem(ShortcutName::openPanel),
            "Ein anderes Programm benutzt dieses Tastenkürzel schon.");
  EXPECT_EQ(service.problem(ShortcutName::fillForm), std::nullopt);
  EXPECT_TRUE(registrar.press(kControlShiftSpace));
  EXPECT_EQ(calls, std::vector<std::string>{"onFillForm"});
}

TEST_F(HotkeyServiceTest, ALostRegistrationIsReportedThroughChanged) {
  HotkeyService service(center);
  std::vector<std::optional<std::string>> problems;
  // The problem is read inside the slot, so it must already be up to date when the signal is sent;
  // a list of one entry also shows that the signal came once.
  const Connection connection = service.changed().connect(
      [&](const std::string&) { problems.push_back(service.problem(ShortcutName::fillForm)); });

  ASSERT_TRUE(registrar.lose(kControlShiftSpace, HotkeyFailure::keyNotOnKeyboard));
  EXPECT_EQ(problems, (std::vector<std::optional<std::string>>{
                          "Diese Taste gibt es in der aktuellen Tastaturbelegung nicht."}));
}

TEST_F(HotkeyServiceTest, AGoneServiceReleasesItsShortcuts) {
  {
    HotkeyService service(center);
    listen(service);
    EXPECT_EQ(registrar.registeredCount(), 2U);
  }
  // The center and the registrar outlive the service here, so the count can fall from 2 to 0 only
  // through the service's own end.
  EXPECT_EQ(registrar.registeredCount(), 0U);
  EXPECT_FALSE(registrar.press(kControlSpace));
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace textorra::app
