// The form-fill road with the real backends: Control-Shift-Space through XTest, the GTK
// form read through AT-SPI, the form-fill panel, Return, the fill through the clipboard and
// its summary; the assistant is an HTTP server on this machine that the requests are
// routed to, so what it is sent and what its answer ticks can be seen.
#include <QCheckBox>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include "app/controller/AppController.h"
#include "core/store/KeychainStore.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/network/QtTavoTransport.h"
#include "tests/app/controller/ControllerFakes.h"
#include "tests/app/controller/FormPanelWidgets.h"
#include "tests/e2e/controller/DesktopControllerBackends.h"
#include "tests/e2e/insert/UserClipboard.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/support/Frontmost.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/support/Fakes.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

using ::testing::ElementsAre;
using testing::formPanel;
using testing::tick;
using testing::ticked;
namespace ModifierFlag = platform::ModifierFlag;
namespace VirtualKey = platform::VirtualKey;

constexpr int kTimeoutMs = 15000;
const std::vector<std::string> kFixtureLabels = {
    "Name", "Firma", "Straße", "PLZ", "Ort", "IBAN", "Steuernummer", "E-Mail", "Bemerkungen"};

// The assistant service on 127.0.0.1, answering every request with `answer` and keeping
// what it was sent.
class AssistantServer {
 public:
  explicit AssistantServer(std::string answer) {
    server_.set_keep_alive_max_count(1);
    server_.Post("/v1/systemone",
                 [this, answer = std::move(answer)](const httplib::Request& request,
                                                    httplib::Response& response) {
                   {
                     const std::lock_guard lock(mutex_);
                     bodies_.push_back(request.body);
                   }
                   response.set_content(answer, "application/json");
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Stopping before the accept loop runs would leave it running for good.
    static_cast<void>(
        e2e::eventually([this] { return server_.is_running(); }, std::chrono::seconds(10)));
  }
  ~AssistantServer() {
    server_.stop();
    thread_.join();
  }
  AssistantServer(const AssistantServer&) = delete;
  AssistantServer& operator=(const AssistantServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/systemone"; }
  std::vector<std::string> bodies() {
    const std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> bodies_;
};

// The real transport, with every request sent to the local server instead of the
// service's host.
class RoutedTransport final : public TavoTransport {
 public:
  RoutedTransport(TavoTransport& real, std::string url) : real_(real), url_(std::move(url)) {}
  std::unique_ptr<TavoTransfer> post(TavoHttpRequest request, Completion done) override {
    request.url = url_;
    return real_.post(std::move(request), std::move(done));
  }

 private:
  TavoTransport& real_;
  std::string url_;
};

Snippet entry(std::string id, std::string title, std::string value) {
  return Snippet(std::move(id), std::move(title), {}, std::nullopt, std::nullopt, std::move(value),
                 false, SnippetStorage::file);
}

// Ticks "Name" (f0) and "Ort" (f4) with entries the keyword match would only offer.
constexpr const char* kAnswer =
    R"({"answers":{"f0":{"choice":"name","probabilities":{"name":0.97},"confidence":0.95},)"
    R"("f0_stored":{"noul":0.9},"f4":{"choice":"ort","probabilities":{"ort":0.97},)"
    R"("confidence":0.95},"f4_stored":{"noul":0.9},"f3":{"choice":"none","probabilities":{},)"
    R"("confidence":0.9},"f3_stored":{"noul":0.1}}})";

// Types the keys, and looks at the clipboard as another client does at the moment each
// Ctrl+V goes out, while `watching`.
class ClipboardAtPaste final : public platform::KeyStrokePoster {
 public:
  struct Look {
    std::optional<std::string> text;
    std::vector<std::string> targets;
    std::optional<std::string> passwordManagerHint;
  };

  // `keys` must outlive this object.
  explicit ClipboardAtPaste(platform::KeyStrokePoster* keys) : keys_(keys) {}

  bool post(platform::VirtualKeyCode key, platform::ModifierFlags flags) override {
    if (watching && key == VirtualKey::v && flags == ModifierFlag::command) {
      looks.push_back({e2e::readClipboard("UTF8_STRING"), e2e::clipboardTargets(),
                       e2e::readClipboard("x-kde-passwordManagerHint")});
    }
    return keys_->post(key, flags);
  }

  bool watching = false;
  std::vector<Look> looks;

 private:
  platform::KeyStrokePoster* keys_;
};

class FormFillEndToEnd : public ::testing::Test, protected e2e::DesktopControllerBackends {
 protected:
  FormFillEndToEnd() : DesktopControllerBackends(2) {}

  void SetUp() override {
    ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
    ASSERT_TRUE(hotkeys) << "the hotkey backend could not open the display";
    keychain.remove(KeychainStore::apiKey.service, KeychainStore::apiKey.account);
    std::ofstream(folder / "snippets.json") << SnippetDocument{
        {},
        {entry("name", "Name", "Erika Mustermann"), entry("plz", "PLZ", "10115"),
         entry("ort", "Ort", "Berlin"),
         entry("firma", "Firma",
               "{{zwischenablage}} GmbH")}}.encoded();
    form = std::make_unique<e2e::FormFixture>();
    ASSERT_TRUE(form->waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not take the keyboard";
    ASSERT_TRUE(e2e::becomesFrontmost(workspace, form->pid(), kTimeoutMs))
        << "the form is not the frontmost application";
    controller = std::make_unique<AppController>(
        controllerServices(folder.path(), pasteWatcher, systemPasteboard, transport));
    ASSERT_TRUE(controller->permissions().accessibilityGranted()) << "no accessibility bus";
    controller->settings().tavoEnabled.set(true);
    controller->settings().tavoConsentDate.set(1000.0);
  }

  void TearDown() override {
    controller.reset();
    keychain.remove(KeychainStore::apiKey.service, KeychainStore::apiKey.account);
  }

  // Presses the form-fill shortcut over the form and waits until the panel has the
  // keyboard.
  void openFormFill() {
    keys->post(VirtualKey::space, ModifierFlag::control | ModifierFlag::shift);
    ASSERT_TRUE(QTest::qWaitFor([] { return formPanel() != nullptr; }, kTimeoutMs))
        << "the form-fill panel did not open" << (toasts.empty() ? "" : ": " + toasts.back());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return probe.hasFocus(formPanel()->window()->winId()); }, kTimeoutMs))
        << "the form-fill panel has no X focus";
  }

  // Return on the panel, then the fill until its summary.
  void fillWithReturn() {
    keys->post(VirtualKey::returnKey, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.empty(); }, kTimeoutMs))
        << "no summary; the fill is " << (controller->isFillingForm() ? "still running" : "over");
  }

  std::vector<std::string> readLabels() const {
    std::vector<std::string> labels;
    for (const FormField& field : controller->lastFormContext()->fields) {
      labels.push_back(field.label.value_or("?"));
    }
    return labels;
  }

  e2e::DesktopProbe probe;
  testing::TempFolder folder;
  ClipboardAtPaste pasteWatcher{keys.get()};
  std::unique_ptr<e2e::FormFixture> form;
  AssistantServer server{kAnswer};
  platform::QtTavoTransport realTransport;
  RoutedTransport transport{realTransport, server.url()};
  std::unique_ptr<AppController> controller;
};

TEST_F(FormFillEndToEnd, WithoutAKeyNothingIsSentAndReturnFillsTheTickedFields) {
  openFormFill();
  // Form filling again, with the panel in front: the form behind it is read once more.
  // Called directly rather than by the shortcut: Qt's accessibility bridge keeps a copy of
  // every key event our windows get until the registry answers, and never frees one whose
  // window is gone by then (the sanitizer run would report it).
  const QPointer<QWidget> first = formPanel();
  controller->setLastFormContext(std::nullopt);
  controller->openFormFill();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return controller->lastFormContext() && formPanel() != nullptr && formPanel() != first;
      },
      kTimeoutMs))
      << "no new panel" << (toasts.empty() ? "" : ": " + toasts.back());
  EXPECT_TRUE(first.isNull() || !first->isVisible()) << "the first panel is ordered out";
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return probe.hasFocus(formPanel()->window()->winId()); }, kTimeoutMs))
      << "the new panel has no X focus";
  EXPECT_TRUE(toasts.empty());
  ASSERT_TRUE(controller->lastFormContext());
  EXPECT_THAT(readLabels(), ::testing::ElementsAreArray(kFixtureLabels));
  EXPECT_NE(tick("f8"), nullptr) << "a row per field";
  // The keyword proposals wait for the user's tick.
  for (const char* field : {"f0", "f3", "f4"}) {
    QCheckBox* box = tick(field);
    ASSERT_NE(box, nullptr) << field;
    ASSERT_TRUE(box->isEnabled()) << field << " has no proposal";
    EXPECT_FALSE(box->isChecked()) << field;
    box->click();
  }

  fillWithReturn();
  EXPECT_THAT(toasts, ElementsAre("3 Felder ausgefüllt"));
  const auto state = form->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->fields.at("Name"), "Erika Mustermann");
  EXPECT_EQ(state->fields.at("PLZ"), "10115");
  EXPECT_EQ(state->fields.at("Ort"), "Berlin");
  EXPECT_EQ(state->fields.at("Firma"), "");
  EXPECT_TRUE(server.bodies().empty()) << "the assistant was asked without a key";
}

TEST_F(FormFillEndToEnd, TheAssistantsAnswerTicksTheFieldsThatReturnFills) {
  ASSERT_TRUE(
      keychain.save(KeychainStore::apiKey.service, KeychainStore::apiKey.account, "sk-e2e").ok())
      << "the keyring took no key";
  openFormFill();
  ASSERT_TRUE(QTest::qWaitFor([] { return ticked("f0") && ticked("f4"); }, kTimeoutMs))
      << "the answer's ticks did not appear";
  EXPECT_FALSE(ticked("f3")) << "the answer gave PLZ no entry";
  ASSERT_EQ(server.bodies().size(), 1u);
  EXPECT_NE(server.bodies()[0].find("Rechnungsadresse"), std::string::npos)
      << "the request names the form";

  fillWithReturn();
  EXPECT_THAT(toasts, ElementsAre("2 Felder ausgefüllt"));
  const auto state = form->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->fields.at("Name"), "Erika Mustermann");
  EXPECT_EQ(state->fields.at("Ort"), "Berlin");
  EXPECT_EQ(state->fields.at("PLZ"), "");
  EXPECT_EQ(controller->usage().entries().size(), 2u) << "both entries were used";
}

// A company name the user copied from a password manager stays unrecorded on its way into
// the form: the text that takes it is marked concealed while it is on the clipboard, and the
// user's item goes back with its own marker.
TEST_F(FormFillEndToEnd, AConcealedClipboardItemFilledIntoTheFormStaysConcealed) {
  const std::string copied = "Geheim & Co";
  QProcess passwordManager;
  const auto before = systemPasteboard.changeCount();
  passwordManager.start(TEXTORRA_CLIPBOARD_OWNER,
                        {"text/plain", QByteArray::fromStdString(copied).toHex(),
                         "x-kde-passwordManagerHint", QByteArray("secret").toHex()});
  ASSERT_TRUE(passwordManager.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return passwordManager.readAllStandardOutput().contains("owned"); }, kTimeoutMs))
      << "the password manager did not take the clipboard";
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return systemPasteboard.changeCount() != before; }, kTimeoutMs));

  openFormFill();
  QCheckBox* company = tick("f1");
  ASSERT_NE(company, nullptr);
  ASSERT_TRUE(company->isEnabled()) << "Firma has no proposal";
  company->click();
  pasteWatcher.watching = true;
  fillWithReturn();
  pasteWatcher.watching = false;
  EXPECT_THAT(toasts, ElementsAre("1 Feld ausgefüllt"));
  const auto state = form->state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->fields.at("Firma"), copied + " GmbH");

  ASSERT_EQ(pasteWatcher.looks.size(), 1u);
  const ClipboardAtPaste::Look& look = pasteWatcher.looks.front();
  EXPECT_EQ(look.text, copied + " GmbH");
  EXPECT_THAT(look.targets, ::testing::IsSupersetOf({"org.nspasteboard.ConcealedType",
                                                     "org.nspasteboard.TransientType",
                                                     "x-kde-passwordManagerHint"}));
  EXPECT_EQ(look.passwordManagerHint, "secret");
  // The password manager's item is back, marked as it was.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return e2e::readClipboard("UTF8_STRING") == copied; }, kTimeoutMs));
  EXPECT_EQ(e2e::readClipboard("x-kde-passwordManagerHint"), "secret");
  passwordManager.kill();
  passwordManager.waitForFinished();
}

}  // namespace
}  // namespace textorra::app
