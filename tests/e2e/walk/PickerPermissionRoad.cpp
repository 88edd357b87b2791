// The picker without accessibility: its bar offers "Erlauben …", which switches the
// desktop's accessibility on and opens its accessibility settings, by mouse and by keyboard.
#include <QPoint>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <X11/keysym.h>
#include <sys/stat.h>

#include "platform/accessibility/linux/AccessibilityBus.h"
#include "tests/contract/AccessibilityReading.h"
#include "tests/e2e/walk/Walk.h"
#include "tests/support/TempFolder.h"

namespace textorra::e2e {
namespace {

const std::string kWarning = "Ohne Bedienungshilfen landet der Wert nur in der Zwischenablage.";
const std::string kAllow = "Erlauben …";

// A settings program of the desktop that only writes down how it was started. The program
// under test finds it first in PATH, and knows the desktop as GNOME.
class RecordingSettingsProgram {
 public:
  RecordingSettingsProgram() {
    const auto program = folder_ / "gnome-control-center";
    std::ofstream(program) << "#!/bin/sh\necho \"$@\" >> '" << record().string() << "'\n";
    ::chmod(program.c_str(), 0700);
    ::setenv("PATH", (folder_.path().string() + ":" + path_).c_str(), 1);
    ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  }
  ~RecordingSettingsProgram() {
    ::setenv("PATH", path_.c_str(), 1);
    if (desktop_) {
      ::setenv("XDG_CURRENT_DESKTOP", desktop_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CURRENT_DESKTOP");
    }
  }
  RecordingSettingsProgram(const RecordingSettingsProgram&) = delete;
  RecordingSettingsProgram& operator=(const RecordingSettingsProgram&) = delete;

  // Every start's arguments, one start a line.
  std::string starts() const {
    std::ifstream file(record());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path record() const { return folder_ / "starts"; }

  static std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }

  textorra::testing::TempFolder folder_;
  std::string path_ = variable("PATH").value_or("");
  std::optional<std::string> desktop_ = variable("XDG_CURRENT_DESKTOP");
};

// Made before the walk's program, which takes its environment when it is made.
struct WithRecordingSettingsProgram {
  RecordingSettingsProgram settingsProgram;
};

class PickerPermissionRoad : protected WithRecordingSettingsProgram, public WalkRoad {
 protected:
  void SetUp() override {
    WalkRoad::SetUp();
    ASSERT_TRUE(bus.setEnabled(false)) << "the accessibility bus launcher does not answer";
    startProgram();
    ASSERT_EQ(program.laterStart({"textorra://open"}), 0);
    ASSERT_TRUE(waitForText(kWarning)) << "the picker shows the bar";
    ASSERT_EQ(settingsProgram.starts(), "");
  }

  // The other tests of this session expect accessibility on.
  void TearDown() override { bus.setEnabled(true); }

  ::testing::AssertionResult accessibilitySwitchedOnAndSettingsOpened() {
    if (!within(kWaitMs, [&] { return bus.isEnabled() == true; })) {
      return ::testing::AssertionFailure() << "the desktop's accessibility stayed off";
    }
    if (!within(kWaitMs, [&] { return settingsProgram.starts() == "universal-access\n"; })) {
      return ::testing::AssertionFailure()
             << "the settings program was started with \"" << settingsProgram.starts() << "\"";
    }
    return waitForNoText(kWarning);
  }

  // The middle of the picker's "Erlauben …" button on the screen.
  std::optional<QPoint> allowButtonCentre() {
    for (const auto& found : contract::findAll(ax, ax.application(program.pid()), {"AXButton"})) {
      if (contract::textOf(ax, found.element, "AXTitle") != kAllow) {
        continue;
      }
      const auto position = ax.copyAttribute(found.element, "AXPosition");
      const auto size = ax.copyAttribute(found.element, "AXSize");
      if (!position.ok() || !position.value || !size.ok() || !size.value) {
        return std::nullopt;
      }
      const auto origin = platform::valueAs<platform::AXPoint>(*position.value);
      const auto extent = platform::valueAs<platform::AXSize>(*size.value);
      if (!origin || !extent) {
        return std::nullopt;
      }
      return QPoint(static_cast<int>(origin->x + extent->width / 2),
                    static_cast<int>(origin->y + extent->height / 2));
    }
    return std::nullopt;
  }

  platform::atspi::AccessibilityBus bus;
};

TEST_F(PickerPermissionRoad, AllowByMouseSwitchesAccessibilityOnAndOpensItsSettings) {
  const auto centre = allowButtonCentre();
  ASSERT_TRUE(centre.has_value()) << "no \"" << kAllow << "\" button:\n" << describe(shown());
  probe.movePointer(*centre);
  probe.pressButton();
  probe.releaseButton();
  EXPECT_TRUE(accessibilitySwitchedOnAndSettingsOpened());
}

TEST_F(PickerPermissionRoad, AllowByKeyboardSwitchesAccessibilityOnAndOpensItsSettings) {
  ASSERT_TRUE(tabTo(kAllow));
  press(XK_space);
  EXPECT_TRUE(accessibilitySwitchedOnAndSettingsOpened());
}

}  // namespace
}  // namespace textorra::e2e
