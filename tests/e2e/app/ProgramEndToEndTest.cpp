#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files/Files.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/system/linux/JsonDefaultsStore.h"
#include "tests/contract/AccessibilityReading.h"
#include "tests/e2e/app/ClipboardManager.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra {
namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 15000;

// The program with private data, settings and instance folders, so that neither the
// user's files nor another running instance take part.
class ProgramEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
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

    const fs::path data = files::applicationDataFolder(lookup);
    fs::create_directories(data);
    std::ofstream(data / "snippets.json") << R"({"version": 2, "groups": [], "snippets": [
      {"id": "iban", "title": "IBAN", "value": "DE89 3704"},
      {"id": "name", "title": "Name", "value": "Erika"},
      {"id": "ort", "title": "Ort", "value": "Köln"}]})";
    config = files::applicationConfigFolder(lookup);
    fs::create_directories(config);
  }

  void completeOnboarding() {
    platform::JsonDefaultsStore(config / "defaults.json")
        .set("onboardingCompleted", DefaultsValue{true});
  }

  void startFirst(const QStringList& arguments) {
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QString::fromUtf8(TEXTORRA_PROGRAM), arguments);
    ASSERT_TRUE(first.waitForStarted());
    // Until it listens, a later start could win the lock itself and take the first's place.
    const fs::path socket =
        fs::path(home.path().toStdString()) / "run" / "org.textorra.Textorra.socket";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(socket); }, kTimeoutMs));
  }

  void TearDown() override {
    if (first.state() != QProcess::NotRunning) {
      first.kill();
      first.waitForFinished();
    }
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

  QTemporaryDir home;
  fs::path config;
  QProcessEnvironment environment;
  QProcess first;
};

// Role, title and description of every element of `pid`, depth first.
std::vector<std::string> elementTexts(platform::Accessibility& ax, pid_t pid) {
  std::vector<std::string> texts;
  std::function<void(const platform::AXElement&, int)> walk =
      [&](const platform::AXElement& element, int depth) {
        texts.push_back(contract::textOf(ax, element, "AXRole").value_or("") + "|" +
                        contract::textOf(ax, element, "AXTitle").value_or("") + "|" +
                        contract::textOf(ax, element, "AXDescription").value_or(""));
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
  const auto pid = static_cast<pid_t>(first.processId());
  std::vector<std::string> texts;
  const bool filtered = QTest::qWaitFor(
      [&] {
        texts = elementTexts(ax, pid);
        return contains(texts, "|IBAN, DE89 3704|");
      },
      kTimeoutMs);
  std::string all;
  for (const auto& text : texts) {
    all += text + "\n";
  }
  EXPECT_TRUE(filtered) << all;
  EXPECT_FALSE(contains(texts, "|Name, Erika|")) << all;
  EXPECT_FALSE(contains(texts, "|Ort, Köln|")) << all;
  EXPECT_EQ(first.state(), QProcess::Running) << "the first start keeps running";

  ASSERT_EQ(first.state(), QProcess::Running);
  first.terminate();  // SIGTERM
  ASSERT_TRUE(first.waitForFinished(kTimeoutMs));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
}

// The first start's own URL is carried out as a handed-over one is.
TEST_F(ProgramEndToEnd, AFirstStartRunsItsOwnURL) {
  completeOnboarding();
  startFirst({"textorra://open?query=name"});

  platform::AtspiAccessibility ax;
  ax.setMessagingTimeout(ax.systemWide(), 1);
  const auto pid = static_cast<pid_t>(first.processId());
  std::vector<std::string> texts;
  const bool shown = QTest::qWaitFor(
      [&] {
        texts = elementTexts(ax, pid);
        return contains(texts, "|Name, Erika|");
      },
      kTimeoutMs);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(contains(texts, "|IBAN, DE89 3704|"));
  EXPECT_FALSE(contains(texts, "|Willkommen bei Textorra|")) << "onboarding was completed";
}

TEST_F(ProgramEndToEnd, OnboardingOpensAtStartUntilCompleted) {
  startFirst({});

  platform::AtspiAccessibility ax;
  ax.setMessagingTimeout(ax.systemWide(), 1);
  const auto pid = static_cast<pid_t>(first.processId());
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
  first.terminate();  // SIGTERM

  EXPECT_EQ(manager.saveWhenAsked(std::chrono::milliseconds(kTimeoutMs)), "Meine Notiz");
  ASSERT_TRUE(first.waitForFinished(kTimeoutMs));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  owner.waitForFinished(kTimeoutMs);
}

}  // namespace
}  // namespace textorra
