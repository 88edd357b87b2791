#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "tests/e2e/app/ClipboardManager.h"
#include "tests/e2e/support/ProgramUnderTest.h"
#include "tests/e2e/support/ShownElements.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra {
namespace {

constexpr int kTimeoutMs = 15000;

class ProgramEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
      {"id": "iban", "title": "IBAN", "value": "DE89 3704"},
      {"id": "name", "title": "Name", "value": "Erika"},
      {"id": "ort", "title": "Ort", "value": "Köln"}]})");
  }

  void completeOnboarding() { program.completeOnboarding(); }
  void startFirst(const QStringList& arguments) { ASSERT_TRUE(program.start(arguments)); }
  int laterStart(const QStringList& arguments) { return program.laterStart(arguments); }

  e2e::ProgramUnderTest program{TEXTORRA_PROGRAM};
};

// Role, title and description of every shown element of `pid`, depth first.
std::vector<std::string> elementTexts(platform::Accessibility& ax, pid_t pid) {
  std::vector<std::string> texts;
  for (const auto& element : e2e::shownElements(ax, pid)) {
    texts.push_back(element.role + "|" + element.title + "|" + element.description);
  }
  return texts;
}

bool contains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

TEST_F(ProgramEndToEnd, ASecondStartsURLOpensThePickerFilteredAndSIGTERMEndsCleanly) {
  completeOnboarding();
  startFirst({});

  EXPECT_EQ(laterStart({"textorra://open?query=iban"}), 0) << "handed over and ended";

  platform::AtspiAccessibility ax;
  ax.setMessagingTimeout(ax.systemWide(), 1);
  const auto pid = program.pid();
  std::vector<std::string> texts;
  const bool filtered = QTest::qWaitFor(
      [&] {
        texts = elementTexts(ax, pid);
        return contains(texts, "|IBAN|DE89 3704");
      },
      kTimeoutMs);
  std::string all;
  for (const auto& text : texts) {
    all += text + "\n";
  }
  EXPECT_TRUE(filtered) << all;
  EXPECT_FALSE(contains(texts, "|Name|Erika")) << all;
  EXPECT_FALSE(contains(texts, "|Ort|Köln")) << all;
  ASSERT_TRUE(program.isRunning()) << "the first start keeps running";
  EXPECT_TRUE(program.terminate(kTimeoutMs)) << "SIGTERM ends it cleanly";
}

// The first start's own URL is carried out as a handed-over one is.
TEST_F(ProgramEndToEnd, AFirstStartRunsItsOwnURL) {
  completeOnboarding();
  startFirst({"textorra://open?query=name"});

  platform::AtspiAccessibility ax;
  ax.setMessagingTimeout(ax.systemWide(), 1);
  const auto pid = program.pid();
  std::vector<std::string> texts;
  const bool shown = QTest::qWaitFor(
      [&] {
        texts = elementTexts(ax, pid);
        return contains(texts, "|Name|Erika");
      },
      kTimeoutMs);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(contains(texts, "|IBAN|DE89 3704"));
  EXPECT_FALSE(contains(texts, "|Willkommen bei Textorra|")) << "onboarding was completed";
}

TEST_F(ProgramEndToEnd, OnboardingOpensAtStartUntilCompleted) {
  startFirst({});

  platform::AtspiAccessibility ax;
  ax.setMessagingTimeout(ax.systemWide(), 1);
  const auto pid = program.pid();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return contains(elementTexts(ax, pid), "|Willkommen bei Textorra|"); }, kTimeoutMs));
}

// The user's clipboard is put back when the session ends the program between an insertion
// and its restore: a clipboard manager, asked to keep what the ending program offers, gets
// the user's text rather than the entry's.
TEST_F(ProgramEndToEnd, SIGTERMWithARestorePendingGivesTheUserTheirClipboardBack) {
  completeOnboarding();
  e2e::FormFixture form;
  form.focus("Name");
  ASSERT_TRUE(
      form.waitFor([](const auto& state) { return state.active && state.focus == "Name"; }));
  startFirst({});

  QProcess owner;
  owner.start(QString::fromUtf8(TEXTORRA_CLIPBOARD_OWNER),
              {"text/plain", QByteArray("Meine Notiz").toHex()});
  ASSERT_TRUE(owner.waitForReadyRead(kTimeoutMs));
  ASSERT_EQ(owner.readAll().trimmed(), "owned");
  e2e::ClipboardManager manager;
  ASSERT_TRUE(manager.start());

  EXPECT_EQ(laterStart({"textorra://open?query=iban", "textorra://choose?n=1"}), 0);
  // The entry is on the clipboard: the user's text goes back 0.6 s after the paste, unless
  // the program ends first.
  std::optional<std::string> onClipboard;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        onClipboard = manager.clipboardText(std::chrono::seconds(1));
        return onClipboard == "DE89 3704";
      },
      kTimeoutMs))
      << onClipboard.value_or("(nothing)");
  // Not `program.terminate`, which waits for the end: the end waits for the manager.
  ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);

  EXPECT_EQ(manager.saveWhenAsked(std::chrono::milliseconds(kTimeoutMs)), "Meine Notiz");
  EXPECT_TRUE(program.waitForEnd(kTimeoutMs)) << "ended by itself with 0";
  owner.waitForFinished(kTimeoutMs);
}

// Qt runs without GLib's event loop and GTK without its accessibility bridge while the
// application object is made (a GTK platform theme would attach the bridge to the AT-SPI
// connection); once it runs, neither setting is left for the programs it starts.
TEST(ProgramEnvironment, QtsStartSettingsHoldWhileTheApplicationIsMadeAndAreNotHandedOn) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const QString notes = temporary.filePath("environment");
  // The test's own process runs Qt without GLib too: the program must not depend on that.
  qunsetenv("QT_NO_GLIB");
  qunsetenv("NO_AT_BRIDGE");
  qputenv("QT_STYLE_OVERRIDE", "textorra-environment-probe");
  qputenv("QT_PLUGIN_PATH", TEXTORRA_PROBE_PLUGINS);
  qputenv("TEXTORRA_ENVIRONMENT_PROBE", notes.toLocal8Bit());
  e2e::ProgramUnderTest program(TEXTORRA_PROGRAM);
  for (const char* name : {"QT_STYLE_OVERRIDE", "QT_PLUGIN_PATH", "TEXTORRA_ENVIRONMENT_PROBE"}) {
    qunsetenv(name);
  }
  program.completeOnboarding();
  ASSERT_TRUE(program.start());

  QByteArray noted;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QFile file(notes);
        noted = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return noted.contains("running:");
      },
      kTimeoutMs))
      << "the probe style was not loaded: " << noted.toStdString();
  EXPECT_EQ(noted.toStdString(),
            "made: QT_NO_GLIB=1 NO_AT_BRIDGE=1\n"
            "running: QT_NO_GLIB=(none) NO_AT_BRIDGE=(none)\n");
  EXPECT_TRUE(program.terminate(kTimeoutMs));
}

// Without a home for its files the program says so in German and ends with 1, before any
// of its threads runs: no abort, no crash on the way out.
TEST(ProgramWithoutHome, EndsWithTheMessageAndOne) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : environment.keys()) {
    if (name == "HOME" || name.startsWith("XDG_")) {
      environment.remove(name);
    }
  }
  // Relative folders count as none.
  environment.insert("XDG_DATA_HOME", "relative/data");
  environment.insert("XDG_CONFIG_HOME", "relative/config");
  // The instance folder has a place of its own.
  environment.insert("TMPDIR", temporary.path());
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(temporary.path());
  program.start(QString::fromUtf8(TEXTORRA_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(kTimeoutMs));
  if (!program.waitForFinished(kTimeoutMs)) {
    program.kill();
    program.waitForFinished();
    FAIL() << "still running without a home";
  }
  const std::string errors = program.readAllStandardError().toStdString();
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
  EXPECT_EQ(program.exitCode(), 1) << errors;
  EXPECT_NE(errors.find("textorra: Kein Ordner für die Daten: Weder HOME noch XDG_DATA_HOME "
                        "nennt einen absoluten Pfad."),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("terminate"), std::string::npos) << errors;
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::path(temporary.path().toStdString()) / "relative"))
      << "nothing written below the working folder";
}

}  // namespace
}  // namespace textorra
