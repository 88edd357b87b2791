/*
 * Tests how a recorder changes a global shortcut: it pauses the registered grabs while it listens,
 * takes or refuses a chord, stores it and lets the grabs resume. One ShortcutCenter joins the
 * pieces, so a test acts through the recorder and then looks at the stored shortcut in the center
 * and the grabs in the fake registrar. A collision with the desktop or another program only warns
 * and leaves the chord stored. A refused chord leaves the old one in place and the recording
 * running.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/settings/ShortcutRecording.h"
#include "platform/input/fake/FakeHotkeyRegistrar.h"
#include "platform/system/linux/GnomeSystemShortcuts.h"
#include "tests/support/Fakes.h"

namespace textorra::app {
namespace {

namespace ModifierFlag = platform::ModifierFlag;
namespace VirtualKey = platform::VirtualKey;
using platform::Shortcut;
using platform::ShortcutName;

constexpr platform::VirtualKeyCode kKeyK = 40;
// The chord openPanel starts with in these tests. It equals the desktop accelerator set in the
// fixture, so a collision exists before anything is recorded.
constexpr Shortcut kControlSpace{VirtualKey::space, ModifierFlag::control};
constexpr Shortcut kControlShiftSpace{VirtualKey::space,
                                      ModifierFlag::control | ModifierFlag::shift};
constexpr Shortcut kControlAltK{kKeyK, ModifierFlag::control | ModifierFlag::option};

// Members are built in declaration order: center needs defaults and registrar, hotkeys needs
// center. Moving one up would hand on an object that is not built yet.
class ShortcutRecordingTest : public ::testing::Test {
 protected:
  ShortcutRecordingTest() {
    hotkeys.onPress = [this] { ++presses; };
    desktop.next = {"<Control>space"};
  }

  ShortcutRecording recording(const ShortcutName& name, const ShortcutName& other,
                              const std::string& otherTitle) {
    // The lambda builds the map anew from desktop on each call, so a test can change the desktop's
    // accelerators after the recorder exists and see the effect at the next check().
    return {center, hotkeys, name, {{other, otherTitle}}, [this] {
              return platform::systemShortcutMap(desktop);
            }};
  }

  testing::FakeDefaultsStore defaults;
  platform::FakeHotkeyRegistrar registrar;
  platform::ShortcutCenter center{defaults, registrar};
  HotkeyService hotkeys{center};
  platform::InputSourceAccelerators desktop;
  int presses = 0;
};

TEST_F(ShortcutRecordingTest, ARecordedChordReplacesTheOldOneAndTheGrabsPauseMeanwhile) {
  auto openPanel = recording(ShortcutName::openPanel, ShortcutName::fillForm, "Formular füllen");
  int changes = 0;
  const Connection connection = openPanel.changed.connect([&changes] { ++changes; });

  openPanel.startRecording();
  EXPECT_TRUE(openPanel.isRecording());
  EXPECT_EQ(registrar.registeredCount(), 0U) << "the recorder gets every key";

  openPanel.record(kControlAltK);
  EXPECT_FALSE(openPanel.isRecording());
  EXPECT_EQ(openPanel.shortcutText(), "Strg+Alt+K");
  EXPECT_EQ(center.shortcut(ShortcutName::openPanel), kControlAltK);
  // The press goes through the fake registrar and the hotkey service to onPress, which proves the
  // new chord is really grabbed and not just stored.
  EXPECT_TRUE(registrar.press(kControlAltK));
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(registrar.isRegistered(kControlSpace));
  // fillForm's grab was paused as well and has to come back although its chord did not change.
  EXPECT_TRUE(registrar.isRegistered(kControlShiftSpace));
  EXPECT_EQ(openPanel.warning(), std::nullopt);
  EXPECT_GE(changes, 2);
}

TEST_F(ShortcutRecordingTest, CancellingKeepsTheShortcutAndResumesTheGrabs) {
  auto openPanel = recording(ShortcutName::openPanel, ShortcutName::fillForm, "Formular füllen");
  openPanel.startRecording();
  openPanel.cancelRecording();
  EXPECT_FALSE(openPanel.isRecording());
  EXPECT_EQ(center.shortcut(ShortcutName::openPanel), kControlSpace);
  EXPECT_TRUE(registrar.isRegistered(kControlSpace));
  // A key that arrives after the end is no recording.
  openPanel.record(kControlAltK);
  EXPECT_EQ(center.shortcut(ShortcutName::openPanel), kControlSpace);
}

TEST_F(ShortcutRecordingTest, TheDesktopsInputSourceChordIsWarnedAboutButKept) {
  auto openPanel = recording(ShortcutName::openPanel, ShortcutName::fillForm, "Formular füllen");
  openPanel.check();
  EXPECT_EQ(openPanel.conflict(), "„Vorherige Eingabequelle auswählen“");
  EXPECT_EQ(openPanel.warning(),
            "Das System nutzt dieses Kürzel schon für „Vorherige Eingabequelle auswählen“. Wähl "
            "ein anderes oder schalte es unter Einstellungen → Tastatur → Tastaturkürzel aus.");

  // Another set of modifiers on the same key is no collision.
  openPanel.startRecording();
  // The match takes key and modifiers together: Control+Space collides, Control+Alt+Space on the
  // same key does not.
  openPanel.record({VirtualKey::space, ModifierFlag::control | ModifierFlag::option});
  EXPECT_EQ(openPanel.conflict(), std::nullopt);
  EXPECT_EQ(openPanel.warning(), std::nullopt);

  // Recorded again: stored despite the warning; switched off on the desktop: no warning at
  // the next check.
  openPanel.startRecording();
  openPanel.record(kControlSpace);
  EXPECT_EQ(center.shortcut(ShortcutName::openPanel), kControlSpace);
  EXPECT_TRUE(openPanel.conflict().has_value());
  desktop.next.clear();
  openPanel.check();
  EXPECT_EQ(openPanel.warning(), std::nullopt);
}

TEST_F(ShortcutRecordingTest, AChordAnotherProgramHoldsIsWarnedAbout) {
  auto openPanel = recording(ShortcutName::openPanel, ShortcutName::fillForm, "Formular füllen");
  // Set before recording, because the grab is tried when the chord is recorded. The refused grab
  // does not undo the stored shortcut.
  registrar.taken.insert({kControlAltK.keyCode, kControlAltK.modifiers});
  openPanel.startRecording();
  openPanel.record(kControlAltK);
  EXPECT_EQ(center.shortcut(ShortcutName::openPanel), kControlAltK);
  EXPECT_EQ(openPanel.warning(), "Ein anderes Programm benutzt dieses Tastenkürzel schon.");

  // Lost later (the desktop took it away): the recorder hears of it.
  registrar.taken.clear();
  openPanel.startRecording();
  openPanel.record(kControlAltK);
  // Connected after record(), so the count of 1 below belongs to the lost grab alone.
  int changes = 0;
  const Connection connection = openPanel.changed.connect([&changes] { ++changes; });
  ASSERT_TRUE(registrar.lose(kControlAltK, platform::HotkeyFailure::takenByAnotherApplication));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(openPanel.warning(), "Ein anderes Programm benutzt dieses Tastenkürzel schon.");
}

TEST_F(ShortcutRecordingTest, RefusedChordsKeepTheRecordingGoing) {
  auto openPanel = recording(ShortcutName::openPanel, ShortcutName::fillForm, "Formular füllen");
  const struct {
    Shortcut chord;
    std::string warning;
  } refused[] = {
      {kControlShiftSpace, "Dieses Kürzel hat schon „Formular füllen“. Wähl ein anderes."},
      // Caps Lock's bit does not make it another chord.
      {{VirtualKey::space, ModifierFlag::control | ModifierFlag::shift | 0x10000},
       "Dieses Kürzel hat schon „Formular füllen“. Wähl ein anderes."},
      {{kKeyK, 0}, "Nimm Strg, Alt oder Super dazu, sonst fehlt die Taste beim Schreiben."},
      {{kKeyK, ModifierFlag::shift},
       "Nimm Strg, Alt oder Super dazu, sonst fehlt die Taste beim Schreiben."},
  };
  // From the second row on, startRecording() is called while the recorder is still running, since
  // the refused chord before did not end it.
  for (const auto& [chord, warning] : refused) {
    openPanel.startRecording();
    openPanel.record(chord);
    EXPECT_TRUE(openPanel.isRecording());
    EXPECT_EQ(openPanel.warning(), warning);
    EXPECT_EQ(center.shortcut(ShortcutName::openPanel), kControlSpace);
  }
  // F5 alone is fine.
  openPanel.record({96, 0});
  // The last row left the recorder running, so F5 needed no new startRecording(). It has no
  // modifier either, just like the refused {kKeyK, 0}; the demand for one depends on the key.
  EXPECT_FALSE(openPanel.isRecording());
  EXPECT_EQ(openPanel.shortcutText(), "F5");
  EXPECT_EQ(openPanel.warning(), std::nullopt);
}

TEST_F(ShortcutRecordingTest, ClearingRemovesTheShortcutAndEveryWarning) {
  auto openPanel = recording(ShortcutName::openPanel, ShortcutName::fillForm, "Formular füllen");
  openPanel.check();
  // Without a warning to begin with, the empty checks after clear() would prove nothing.
  ASSERT_TRUE(openPanel.warning().has_value());
  openPanel.startRecording();
  openPanel.clear();
  EXPECT_FALSE(openPanel.isRecording());
  EXPECT_EQ(openPanel.shortcutText(), std::nullopt);
  EXPECT_EQ(openPanel.conflict(), std::nullopt);
  EXPECT_EQ(openPanel.warning(), std::nullopt);
  EXPECT_FALSE(registrar.isRegistered(kControlSpace));
  EXPECT_TRUE(registrar.isRegistered(kControlShiftSpace));

  // The freed chord may now go to the other name.
  auto fillForm = recording(ShortcutName::fillForm, ShortcutName::openPanel, "Tastenkürzel");
  // This recorder has the names swapped and shares the center. Control+Space would be refused here
  // if openPanel still had it.
  fillForm.startRecording();
  fillForm.record(kControlSpace);
  EXPECT_EQ(center.shortcut(ShortcutName::fillForm), kControlSpace);
}

}  // namespace
}  // namespace textorra::app
