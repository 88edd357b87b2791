// The picker and form filling over LibreOffice Calc, by keyboard: on a cell being edited
// and on a selected cell, each of which gets the entry; the form fill of a sheet ends honestly.
// Each time Calc is idle afterwards (its sheet reports 2^31 cells, and a request that walks
// them keeps it busy for good, eating memory) and the user's clipboard is back.
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <X11/keysym.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/contract/AccessibilityReading.h"
#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kUserText = "vom Nutzer kopiert";
const std::string kEntry = "Mit freundlichen Gruessen";

// No first-start dialog takes the keyboard from the sheet.
constexpr const char* kQuietProfile = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

// A Calc of its own, on a fresh profile, with its address space bounded: a Calc that walks
// its cells grows by tens of megabytes a second.
class Calc {
 public:
  Calc() {
    const fs::path user = fs::path(profile_.path().toStdString()) / "user";
    fs::create_directories(user);
    std::ofstream(user / "registrymodifications.xcu") << kQuietProfile;
    process_.setChildProcessModifier([] {
      const rlimit bound{8UL << 30, 8UL << 30};
      setrlimit(RLIMIT_AS, &bound);
    });
    process_.start(QStringLiteral("localc"),
                   {QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                    QStringLiteral("-env:UserInstallation=file://") + profile_.path()});
  }
  ~Calc() {
    if (const auto pid = office()) {
      kill(*pid, SIGKILL);
    }
    process_.kill();
    process_.waitForFinished(5000);
  }
  Calc(const Calc&) = delete;
  Calc& operator=(const Calc&) = delete;

  // The office process itself (the launcher starts it as a child of its own).
  std::optional<pid_t> office() const {
    const std::string marker = profile_.path().toStdString();
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream comm(entry.path() / "comm");
      std::string name;
      std::getline(comm, name);
      if (name != "soffice.bin") {
        continue;
      }
      std::ifstream cmdline(entry.path() / "cmdline");
      const std::string arguments((std::istreambuf_iterator<char>(cmdline)), {});
      if (arguments.find(marker) != std::string::npos) {
        return static_cast<pid_t>(std::stol(entry.path().filename().string()));
      }
    }
    return std::nullopt;
  }

  struct Usage {
    double cpuSeconds = 0;
    double residentMegabytes = 0;
  };
  std::optional<Usage> usage() const {
    const auto pid = office();
    if (!pid) {
      return std::nullopt;
    }
    const fs::path proc = fs::path("/proc") / std::to_string(*pid);
    std::ifstream statFile(proc / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    // The fields after the command name, which may hold blanks: utime and stime are the
    // 12th and 13th of them.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 0; index < 13 && fields >> field; ++index) {
      if (index >= 11) {
        ticks += std::stol(field);
      }
    }
    std::ifstream statm(proc / "statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return Usage{static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)),
                 static_cast<double>(resident * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)};
  }

 private:
  QTemporaryDir profile_;
  QProcess process_;
};

class CalcRoad : public WalkRoad {
 protected:
  ::testing::AssertionResult clipboardHolds(const std::string& text) {
    if (within(kWaitMs,
               [&] { return QGuiApplication::clipboard()->text().toStdString() == text; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the clipboard holds \"" << QGuiApplication::clipboard()->text().toStdString()
           << "\", not \"" << text << "\"";
  }

  // Calc's sheet has the keyboard again.
  ::testing::AssertionResult calcInFront() { return waitForFocusedWindow("Untitled 1", 60000); }

  // Calc does next to nothing for a while: no work left over from our requests, no memory
  // growing. Over two seconds, since a Calc that walks its cells spends all of them and
  // grows by tens of megabytes; a paste's own work is done within a second.
  ::testing::AssertionResult calcIsIdle() {
    const auto before = calc.usage();
    QTest::qWait(2000);
    const auto after = calc.usage();
    if (!before || !after) {
      return ::testing::AssertionFailure() << "Calc is gone";
    }
    const double busy = after->cpuSeconds - before->cpuSeconds;
    const double grown = after->residentMegabytes - before->residentMegabytes;
    if (busy < 1.5 && grown < 40) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "Calc worked " << busy << " s of 2 s and grew by " << grown << " MB";
  }

  // The text of the selected cell, as Calc copies it, read by another client (this
  // process's clipboard can no longer take the clipboard back from Calc afterwards).
  std::string copiedCell(const std::string& expected) {
    chord({XK_Control_L, XK_c});
    std::string copied;
    within(kWaitMs, [&] {
      QProcess xclip;
      xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                            QStringLiteral("clipboard")});
      if (!xclip.waitForFinished(5000) || xclip.exitCode() != 0) {
        return false;
      }
      copied = xclip.readAllStandardOutput().toStdString();
      while (!copied.empty() && (copied.back() == '\n' || copied.back() == '\r')) {
        copied.pop_back();
      }
      return copied == expected;
    });
    return copied;
  }

  // Calc's focused element and what it holds, as a screen reader reads them.
  struct Focused {
    std::string role;
    std::string value;
  };
  std::optional<Focused> calcFocus() {
    const auto pid = calc.office();
    if (!pid) {
      return std::nullopt;
    }
    const auto focused = contract::elementOf(ax, ax.application(*pid), "AXFocusedUIElement");
    if (!focused) {
      return std::nullopt;
    }
    return Focused{contract::textOf(ax, *focused, "AXRole").value_or(""),
                   contract::textOf(ax, *focused, "AXValue").value_or("")};
  }

  // Calc has the keyboard some time before it takes keys: until it has loaded the sheet, it
  // drops them (also without us). Its sheet is focused once it takes them.
  ::testing::AssertionResult calcTakesKeys() {
    if (within(60000, [&] {
          const auto focused = calcFocus();
          return focused && focused->role == "AXTable";
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "Calc's sheet never got the focus";
  }

  // The cell being edited, which Calc shows as a text area of its own.
  ::testing::AssertionResult cellEditHolds(const std::string& text) {
    std::optional<Focused> focused;
    if (within(kWaitMs, [&] {
          focused = calcFocus();
          return focused && focused->role == "AXTextArea" && focused->value == text;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "no cell being edited holds \"" << text << "\"; focused: "
           << (focused ? focused->role + " \"" + focused->value + "\"" : "nothing");
  }

  void openPicker() {
    chord({XK_Control_L, XK_space});
    ASSERT_TRUE(waitForFocusedWindow("Textorra"));
    ASSERT_TRUE(waitForText("Snippet-Auswahl"));
  }

  Calc calc;
};

TEST_F(CalcRoad, PickerAndFormFillLeaveCalcIdleAndTheClipboardBack) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
  startProgram();
  ASSERT_TRUE(calcInFront()) << "Calc did not come up";
  ASSERT_TRUE(within(60000, [&] { return calc.usage().has_value(); }));
  const auto start = calc.usage();
  QGuiApplication::clipboard()->setText(QString::fromStdString(kUserText));

  // A cell being edited.
  ASSERT_TRUE(calcTakesKeys());
  type("x");
  ASSERT_TRUE(cellEditHolds("x"));
  ASSERT_NO_FATAL_FAILURE(openPicker());
  press(XK_Return);
  ASSERT_TRUE(calcInFront());
  EXPECT_TRUE(clipboardHolds(kUserText)) << "the user's clipboard comes back";
  EXPECT_TRUE(calcIsIdle()) << "after the picker on a cell being edited";
  press(XK_Return);

  // The selected cell below it.
  ASSERT_NO_FATAL_FAILURE(openPicker());
  press(XK_Return);
  ASSERT_TRUE(calcInFront());
  EXPECT_TRUE(clipboardHolds(kUserText)) << "the user's clipboard comes back";
  EXPECT_TRUE(calcIsIdle()) << "after the picker on a selected cell";

  // The form fill: a sheet is no form.
  chord({XK_Control_L, XK_Shift_L, XK_space});
  EXPECT_TRUE(waitForText("Keine ausfüllbaren Felder", 45000));
  EXPECT_TRUE(calcIsIdle()) << "after the form fill";
  EXPECT_TRUE(clipboardHolds(kUserText));

  const auto end = calc.usage();
  ASSERT_TRUE(start && end);
  EXPECT_LT(end->residentMegabytes - start->residentMegabytes, 150)
      << "Calc's memory stays where it was";
  EXPECT_EQ(copiedCell(kEntry), kEntry) << "the selected cell got the entry";
  press(XK_Up);
  EXPECT_EQ(copiedCell("x" + kEntry), "x" + kEntry)
      << "the cell being edited kept what the user typed and got the entry after it";
}

}  // namespace
}  // namespace textorra::e2e
