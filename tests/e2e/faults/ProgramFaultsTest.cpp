// Faults met by the running textorra program: a damaged snippets.json at start and while
// it runs, a locked keyring when a keyring entry is pasted, a target application that hangs.
// The built program runs with private data, settings and instance folders; the test reads
// its windows over the accessibility bus, types through XTest and owns the user's clipboard.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "app/AppIdentity.h"
#include "core/files/Files.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/system/linux/JsonDefaultsStore.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/contract/AccessibilityReading.h"
#include "tests/e2e/faults/KeyboardGrab.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/support/Frontmost.h"
#include "tests/e2e/support/SecretServiceProcess.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/platform/system/LockedKeyring.h"

namespace textorra {
namespace {

namespace fs = std::filesystem;
namespace ModifierFlag = platform::ModifierFlag;
namespace VirtualKey = platform::VirtualKey;

constexpr int kTimeoutMs = 15000;
const std::string kSnippets = R"({"version": 2, "groups": [], "snippets": [
  {"id": "name", "title": "Vollständiger Name", "tags": ["name"], "value": "Erika Mustermann"},
  {"id": "ort", "title": "Ort", "tags": ["stadt"], "value": "Köln"},
  {"id": "konto", "title": "Konto-IBAN", "tags": ["iban", "bank"], "sensitive": true,
   "storage": "keychain"}]}
)";
// A comma missing after the id: line 2, column 23.
const std::string kDamaged =
    "{\"version\": 2, \"groups\": [], \"snippets\": [\n"
    "  {\"id\": \"name\" \"title\": \"Name\", \"value\": \"Erika\"}]}\n";
const std::string kUserText = "vom Nutzer kopiert";
const std::string kSecret = "DE89 3704 0044 0532 0130 00";

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Role, title and description of every element of `pid`, depth first, one a line.
std::string elementTexts(platform::Accessibility& ax, pid_t pid) {
  std::string texts;
  std::function<void(const platform::AXElement&, int)> walk =
      [&](const platform::AXElement& element, int depth) {
        texts += contract::textOf(ax, element, "AXRole").value_or("") + "|" +
                 contract::textOf(ax, element, "AXTitle").value_or("") + "|" +
                 contract::textOf(ax, element, "AXDescription").value_or("") + "\n";
        const auto children = ax.copyAttribute(element, "AXChildren");
        if (depth > 14 || !children.ok()) {
          return;
        }
        if (const auto* list = std::get_if<std::vector<platform::AXElement>>(&*children.value)) {
          for (const auto& child : *list) {
            walk(child, depth + 1);
          }
        }
      };
  walk(ax.application(pid), 0);
  return texts;
}

// The program with private data, settings and instance folders, onboarding done.
class ProgramFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(keys && keyboard.isConnected())
        << "no X display with XTest: run under scripts/with-desktop";
    const fs::path root = home.path().toStdString();
    fs::create_directories(root / "run");
    ::chmod((root / "run").c_str(), 0700);
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "run").string()));
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto lookup = [this](std::string_view name) -> std::optional<std::string> {
      const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
      if (!environment.contains(key)) {
        return std::nullopt;
      }
      return environment.value(key).toStdString();
    };
    data = files::applicationDataFolder(lookup);
    fs::create_directories(data);
    const fs::path config = files::applicationConfigFolder(lookup);
    fs::create_directories(config);
    platform::JsonDefaultsStore(config / "defaults.json")
        .set("onboardingCompleted", DefaultsValue{true});
    ax.setMessagingTimeout(ax.systemWide(), 1);
  }

  void TearDown() override {
    if (form) {
      ::kill(form->pid(), SIGCONT);
    }
    for (QProcess* process : {&program, &clipboardOwner}) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished();
      }
    }
  }

  void start(const std::string& snippets) {
    std::ofstream(data / "snippets.json", std::ios::binary) << snippets;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromUtf8(TEXTORRA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    // Until it listens, a later start would take its place instead of handing over.
    const fs::path socket =
        fs::path(home.path().toStdString()) / "run" / "org.textorra.Textorra.socket";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(socket); }, kTimeoutMs));
  }

  // Runs a later start with `arguments` to its end; its exit code, or -1.
  int laterStart(const QStringList& arguments) {
    QProcess later;
    later.setProcessEnvironment(environment);
    later.start(QString::fromUtf8(TEXTORRA_PROGRAM), arguments);
    if (!later.waitForFinished(kTimeoutMs) || later.exitStatus() != QProcess::NormalExit) {
      later.kill();
      return -1;
    }
    return later.exitCode();
  }

  // Ends the program as the session does at logout; true when it ended cleanly.
  bool quit() {
    program.terminate();
    return program.waitForFinished(kTimeoutMs) && program.exitStatus() == QProcess::NormalExit &&
           program.exitCode() == 0;
  }

  std::string shown() { return elementTexts(ax, static_cast<pid_t>(program.processId())); }

  // Waits until one of the program's elements reads `part`.
  bool shows(const std::string& part, int timeoutMs = kTimeoutMs) {
    return QTest::qWaitFor([&] { return shown().find(part) != std::string::npos; }, timeoutMs);
  }

  // The program reads its file after it listens: a change meant for a running program waits
  // until the picker shows the file's entries.
  void awaitEntries() {
    ASSERT_EQ(laterStart({"textorra://open?query=ort"}), 0);
    ASSERT_TRUE(shows("|Ort|Köln")) << shown();
    ASSERT_EQ(laterStart({"textorra://close"}), 0);
  }

  // Opens the editor as a user without a tray does: a second start pops the tray menu up
  // at the pointer, and the keyboard picks its third item, "Snippets bearbeiten …". Tried
  // again while the menu had not taken the keyboard yet.
  bool editorShows(const std::string& part) {
    return QTest::qWaitFor(
        [&] {
          if (laterStart({}) != 0 || !QTest::qWaitFor([&] { return keyboard.heldElsewhere(); })) {
            return false;
          }
          for (const auto key : {XK_Down, XK_Down, XK_Down, XK_Return}) {
            probe.tapKey(key);
          }
          if (shows(part, 1000)) {
            return true;
          }
          probe.tapKey(XK_Escape);
          return false;
        },
        kTimeoutMs);
  }

  // The GTK form in front with `field` focused, the user's text on the clipboard.
  void formInFront(const std::string& field) {
    form = std::make_unique<e2e::FormFixture>();
    ASSERT_TRUE(form->waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not take the keyboard";
    ASSERT_TRUE(e2e::becomesFrontmost(workspace, form->pid(), kTimeoutMs))
        << "the form is not the frontmost application";
    form->focus(field);
    ASSERT_TRUE(form->waitFor([&](const auto& s) { return s.active && s.focus == field; }));
    // Another application holds it: this process is often busy reading the program's
    // windows, and would keep a program that reads the clipboard waiting.
    clipboardOwner.start(TEXTORRA_CLIPBOARD_OWNER,
                         {"text/plain", QByteArray::fromStdString(kUserText).toHex()});
    ASSERT_TRUE(clipboardOwner.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clipboardOwner.readAllStandardOutput().contains("owned"); }, kTimeoutMs))
        << "the other application did not take the clipboard";
  }

  std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

  QTemporaryDir home;
  fs::path data;
  QProcessEnvironment environment;
  QProcess program;
  platform::AtspiAccessibility ax;
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  std::unique_ptr<platform::XTestKeyStrokePoster> keys = platform::XTestKeyStrokePoster::open();
  e2e::DesktopProbe probe;
  e2e::KeyboardGrab keyboard;
  std::unique_ptr<e2e::FormFixture> form;
  QProcess clipboardOwner;
};

TEST_F(ProgramFaults, ADamagedFileAtStartIsReportedAndNeverWritten) {
  start(kDamaged);

  EXPECT_TRUE(editorShows("Syntaxfehler in Zeile 2, Spalte 23")) << shown();
  EXPECT_TRUE(shows("snippets.json enthält einen Fehler in Zeile 2")) << shown();
  EXPECT_TRUE(quit());
  EXPECT_EQ(bytesOf(data / "snippets.json"), kDamaged);
  EXPECT_FALSE(fs::exists(data / "snippets.unsaved.json"));
}

TEST_F(ProgramFaults, ADamagedFileWhileRunningIsReportedAndThePickerKeepsItsEntries) {
  start(kSnippets);
  awaitEntries();
  std::ofstream(data / "snippets.json", std::ios::binary | std::ios::trunc) << kDamaged;

  EXPECT_TRUE(editorShows("Syntaxfehler in Zeile 2, Spalte 23")) << shown();
  EXPECT_EQ(laterStart({"textorra://open?query=ort"}), 0);
  EXPECT_TRUE(shows("|Ort|Köln")) << shown();
  EXPECT_TRUE(quit());
  EXPECT_EQ(bytesOf(data / "snippets.json"), kDamaged);
}

TEST_F(ProgramFaults, ALockedKeyringStopsAKeyringEntryWithAMessageAndLosesNothing) {
  textorra::testing::LockedKeyring keyring;
  ASSERT_FALSE(keyring.path().empty()) << "cannot make a keyring of the test's own";
  ASSERT_TRUE(keyring.makeDefault());
  platform::SecretServiceKeychain keychain;
  ASSERT_TRUE(keychain.save(app::snippetKeychainService(), "konto", kSecret).ok());
  ASSERT_TRUE(keyring.lock());
  start(kSnippets);
  formInFront("IBAN");

  keys->post(VirtualKey::space, ModifierFlag::control);
  ASSERT_TRUE(shows("|Konto-IBAN")) << shown();
  keys->post(VirtualKey::returnKey, 0);

  EXPECT_TRUE(shows("Wert für „Konto-IBAN“ ist im Schlüsselbund nicht lesbar – ist er gesperrt?"))
      << shown();
  EXPECT_EQ(form->text("IBAN"), "");
  EXPECT_EQ(clipboardText(), kUserText);
  ASSERT_TRUE(keyring.unlock());
  EXPECT_EQ(keychain.read(app::snippetKeychainService(), "konto").value, kSecret);
  keychain.remove(app::snippetKeychainService(), "konto");
}

// A keyring that does not answer (stopped here; a password manager that holds a request
// while it asks the user to unlock does the same) freezes nothing: the program answers
// while it waits, and after a bounded wait it tells the user and pastes nothing.
TEST_F(ProgramFaults, AKeyringThatDoesNotAnswerFreezesNothingAndIsReported) {
  platform::SecretServiceKeychain keychain;
  ASSERT_TRUE(keychain.save(app::snippetKeychainService(), "konto", kSecret).ok());
  const pid_t keyringDaemon = e2e::secretServiceProcess();
  ASSERT_GT(keyringDaemon, 0) << "no Secret Service on the session bus";
  start(kSnippets);
  formInFront("IBAN");
  keys->post(VirtualKey::space, ModifierFlag::control);
  ASSERT_TRUE(shows("|Konto-IBAN")) << shown();

  ASSERT_EQ(::kill(keyringDaemon, SIGSTOP), 0);
  const std::unique_ptr<void, std::function<void(void*)>> resume(
      reinterpret_cast<void*>(1), [keyringDaemon](void*) { ::kill(keyringDaemon, SIGCONT); });
  keys->post(VirtualKey::returnKey, 0);
  QElapsedTimer waiting;
  waiting.start();
  // Its windows are read over the accessibility bus, which its main thread answers.
  QTest::qWait(500);
  QElapsedTimer answering;
  answering.start();
  EXPECT_NE(shown().find("|Konto-IBAN"), std::string::npos) << "the picker waits meanwhile";
  EXPECT_LT(answering.elapsed(), 1000) << "the program did not answer while the keyring hung";

  EXPECT_TRUE(shows("Wert für „Konto-IBAN“: Der Schlüsselbund hat nicht rechtzeitig geantwortet."))
      << shown();
  EXPECT_LT(waiting.elapsed(), 10000) << "the notice waited for the bus's own timeout";
  // The keyring still holds the question (the bus gives up after 25 s); a later start, a
  // whole process of its own, is handed over meanwhile.
  answering.restart();
  EXPECT_EQ(laterStart({"textorra://open?query=ort"}), 0) << "a later start is handed over";
  EXPECT_LT(answering.elapsed(), 5000);
  EXPECT_TRUE(shows("|Ort|Köln")) << shown();
  EXPECT_EQ(form->text("IBAN"), "");
  EXPECT_EQ(clipboardText(), kUserText);

  ASSERT_EQ(::kill(keyringDaemon, SIGCONT), 0);
  EXPECT_EQ(keychain.read(app::snippetKeychainService(), "konto").value, kSecret);
  keychain.remove(app::snippetKeychainService(), "konto");
  EXPECT_TRUE(quit());
}

TEST_F(ProgramFaults, AHungApplicationGetsThePickerButNoPasteItWouldTakeTooLate) {
  start(kSnippets);
  formInFront("Name");
  ASSERT_EQ(::kill(form->pid(), SIGSTOP), 0);

  QElapsedTimer opening;
  opening.start();
  keys->post(VirtualKey::space, ModifierFlag::control);
  ASSERT_TRUE(shows("|Vollständiger Name|Erika Mustermann")) << shown();
  // Its fields cannot be read: the picker opens with what the window manager tells, well
  // before the accessibility bus would give up on the application (25 s).
  EXPECT_LT(opening.elapsed(), 5000) << "the picker waited for the hung application";
  keys->post(VirtualKey::returnKey, 0);

  // Ctrl+V would wait in the hung application until the user's clipboard is back, and
  // paste that: nothing is typed, the user is told, and the clipboard is the user's.
  EXPECT_TRUE(shows("Nicht eingefügt: ")) << shown();
  EXPECT_EQ(clipboardText(), kUserText);
  EXPECT_EQ(laterStart({"textorra://open?query=ort"}), 0) << "the program answers";
  EXPECT_TRUE(shows("|Ort|Köln")) << shown();

  ASSERT_EQ(::kill(form->pid(), SIGCONT), 0);
  // Once it answers again, it has handled what waited for it.
  form->set("Bemerkungen", "wieder da");
  ASSERT_TRUE(form->waitFor([](const auto& state) {
    return state.fields.contains("Bemerkungen") && state.fields.at("Bemerkungen") == "wieder da";
  }));
  EXPECT_EQ(form->text("Name"), "") << "nothing was typed into the hung application";
  EXPECT_TRUE(quit());
}

// A damaged settings file is moved aside, and the user is told so and where it went.
TEST_F(ProgramFaults, ADamagedSettingsFileIsSetAsideAndTheUserIsToldWhereItLies) {
  const fs::path config = data.parent_path().parent_path() / "config" / "Textorra";
  const std::string damaged = R"({"onboardingCompleted": {"type": "bool", "value": tru)";
  std::ofstream(config / "defaults.json", std::ios::binary | std::ios::trunc) << damaged;
  start(kSnippets);
  EXPECT_TRUE(shows("Alle Einstellungen wurden zurückgesetzt.")) << shown();
  EXPECT_TRUE(
      shows("Die alte Datei liegt unter „" + (config / "defaults.damaged.json").string() + "“."))
      << shown();
  EXPECT_EQ(bytesOf(config / "defaults.damaged.json"), damaged);
  EXPECT_TRUE(quit());
}

// A process that ended while writing leaves its temporary copy beside the file; the next
// start removes ours and nothing else.
TEST_F(ProgramFaults, TemporariesLeftBesideUsageAndSettingsAreRemovedAtStart) {
  const fs::path config = data.parent_path().parent_path() / "config" / "Textorra";
  const std::vector<fs::path> left{data / "usage.json.tmp-abcd1234",
                                   config / "defaults.json.tmp-zz99yy88"};
  const fs::path notOurs = data / "usage.json.tmp-Notes";
  for (const fs::path& file : left) {
    std::ofstream(file) << "{}";
  }
  std::ofstream(notOurs) << "der Nutzerin";
  start(kSnippets);
  for (const fs::path& file : left) {
    EXPECT_FALSE(fs::exists(file)) << file;
  }
  EXPECT_TRUE(fs::exists(notOurs));
  EXPECT_TRUE(quit());
}

// Opening a FIFO waits for a writer, for good: in place of the program's files it is a
// file that cannot be read, at start as while the program runs, and it stays as it is.
TEST_F(ProgramFaults, AFifoInPlaceOfItsFilesAtStartIsUnreadableAndTheProgramAnswers) {
  ASSERT_EQ(::mkfifo((data / "snippets.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((data / "usage.json").c_str(), 0600), 0);
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QString::fromUtf8(TEXTORRA_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted());
  const fs::path socket =
      fs::path(home.path().toStdString()) / "run" / "org.textorra.Textorra.socket";
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(socket); }, kTimeoutMs))
      << "the program never listened";

  EXPECT_TRUE(
      editorShows("snippets.json konnte nicht gelesen werden: Das ist keine "
                  "gewöhnliche Datei"))
      << shown();
  EXPECT_TRUE(quit());
  EXPECT_TRUE(fs::is_fifo(data / "snippets.json"));
  EXPECT_TRUE(fs::is_fifo(data / "usage.json"));
}

TEST_F(ProgramFaults, AFifoInPlaceOfTheSnippetFileWhileRunningLeavesTheProgramAnswering) {
  start(kSnippets);
  awaitEntries();
  fs::remove(data / "snippets.json");
  ASSERT_EQ(::mkfifo((data / "snippets.json").c_str(), 0600), 0);

  EXPECT_TRUE(editorShows("Das ist keine gewöhnliche Datei")) << shown();
  EXPECT_EQ(laterStart({"textorra://open?query=ort"}), 0);
  EXPECT_TRUE(shows("|Ort|Köln")) << shown();
  EXPECT_TRUE(quit()) << "the program did not end at the session's request";
  EXPECT_TRUE(fs::is_fifo(data / "snippets.json"));
}

}  // namespace
}  // namespace textorra
