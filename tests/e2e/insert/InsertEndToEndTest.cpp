// The inserter on the X11 desktop: the real clipboard, XTest strokes and the GTK form,
// with the user's clipboard held by another application.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "app/insert/Inserter.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/QtScheduler.h"
#include "tests/e2e/insert/HeldKey.h"
#include "tests/e2e/insert/NothingElseArrives.h"
#include "tests/e2e/insert/UserClipboard.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

using e2e::clipboardTargets;
using e2e::readClipboard;
using platform::RunningApplication;
using ::testing::IsSupersetOf;
namespace VirtualKey = platform::VirtualKey;

constexpr int kTimeoutMs = 10000;
constexpr unsigned long kShiftL = 0xffe1;
// The paste sees the form's fetch at its next 10 ms poll; the user's clipboard goes back
// 0.6 s after that.
constexpr double kFetchSeenThenRestore = 0.01 + 0.6;
const std::string kNotice = "Hinweis";

// The desktop as far as the inserter asks it, told by the form itself: whether its window
// is active, whether its process still runs, and presenting it. The paste road through
// the window manager's view of the desktop is PasteIntoApplicationsTest's.
class FormWorkspace final : public platform::Workspace {
 public:
  explicit FormWorkspace(const std::unique_ptr<e2e::FormFixture>& form) : form_(form) {}

  std::optional<RunningApplication> frontmostApplication() override {
    if (!form_ || !isActive(application())) {
      return std::nullopt;
    }
    return application();
  }
  std::vector<RunningApplication> runningApplications() override {
    return form_ ? std::vector{application()} : std::vector<RunningApplication>{};
  }
  bool isTerminated(const RunningApplication& app) override {
    return kill(app.processIdentifier, 0) != 0 && errno == ESRCH;
  }
  bool isActive(const RunningApplication& app) override {
    const auto state = form_ ? form_->state() : std::nullopt;
    return state && state->active && app.processIdentifier == form_->pid();
  }
  bool activate(const RunningApplication& app) override {
    ++activations;
    if (!form_ || app.processIdentifier != form_->pid()) {
      return false;
    }
    form_->present();
    return true;
  }
  // The form answers as long as it reports; whether it hangs is not asked here.
  std::uint64_t ping(const RunningApplication&) override { return 0; }
  bool answered(std::uint64_t) override { return true; }
  std::optional<std::string> windowClass(const RunningApplication&) override {
    return std::nullopt;
  }

  int activations = 0;

 private:
  RunningApplication application() const {
    return {form_->pid(), "org.textorra.FormFixture", "Rechnungsadresse", 0};
  }
  const std::unique_ptr<e2e::FormFixture>& form_;
};

class InsertEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
    form = std::make_unique<e2e::FormFixture>();
    ASSERT_TRUE(waitForForm([](const e2e::FormFixture::State& state) {
      return state.active && state.focus == "Name";
    })) << "the form did not take the keyboard";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          target = workspace.frontmostApplication();
          return target && target->processIdentifier == form->pid();
        },
        kTimeoutMs))
        << "the form is not the frontmost application";
    ASSERT_TRUE(user.copy(pasteboard));
  }

  bool waitForForm(const std::function<bool(const e2e::FormFixture::State&)>& condition) {
    return QTest::qWaitFor(
        [&] {
          const auto state = form->state();
          return state && condition(*state);
        },
        kTimeoutMs);
  }

  bool waitForText(const std::string& text) {
    return waitForForm([&](const e2e::FormFixture::State& state) {
      const auto found = state.fields.find("Name");
      return found != state.fields.end() && found->second == text;
    });
  }

  // Waits for the inserter's restore, then checks the user's items as another client
  // sees them, byte for byte.
  void expectUsersClipboardBack() { EXPECT_TRUE(user.isBack(pasteboard)); }

  // A letter typed now lands where the caret stands, and replaces a selection.
  void typeA() { keys->post(VirtualKey::a, 0); }

  std::unique_ptr<platform::XTestKeyStrokePoster> keys = platform::XTestKeyStrokePoster::open();
  platform::ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  std::unique_ptr<e2e::FormFixture> form;
  FormWorkspace workspace{form};
  std::optional<RunningApplication> target;
  e2e::UserClipboard user;
};

TEST_F(InsertEndToEnd, PastesWithTheCaretBeforeTheMarkAndGivesTheOtherApplicationsItemsBack) {
  platform::QtScheduler scheduler;
  Inserter inserter(ClipboardSwap(pasteboard), *keys, workspace, scheduler);
  std::vector<std::string> notices;
  inserter.setOnNotice([&](const std::string& notice) { notices.push_back(notice); });

  inserter.insert("Hauptstraße 5 – Büro", false, target, true, 4, kNotice, PasteKey::standard());
  EXPECT_EQ(inserter.originalClipboardText()->text, e2e::kUserText);
  ASSERT_TRUE(waitForText("Hauptstraße 5 – Büro"))
      << "the field holds \"" << form->text("Name") << "\"";
  expectUsersClipboardBack();
  typeA();
  EXPECT_TRUE(waitForText("Hauptstraße 5 – aBüro"))
      << "the field holds \"" << form->text("Name") << "\"";
  EXPECT_TRUE(notices.empty());
}

TEST_F(InsertEndToEnd, AConcealedTextCarriesTheMarkersWhileOnTheClipboard) {
  // Time stands still between the steps, so the second client's reads cannot race the
  // restore.
  testing::ManualScheduler scheduler;
  Inserter inserter(ClipboardSwap(pasteboard), *keys, workspace, scheduler);

  inserter.insert("Geheim-4711", true, target, true, 0, kNotice, PasteKey::standard());
  EXPECT_THAT(clipboardTargets(),
              IsSupersetOf({"org.nspasteboard.ConcealedType", "org.nspasteboard.TransientType",
                            "x-kde-passwordManagerHint"}));
  EXPECT_EQ(readClipboard("x-kde-passwordManagerHint"), "secret");
  EXPECT_EQ(readClipboard("UTF8_STRING"), "Geheim-4711");

  scheduler.advance(0.06);
  ASSERT_TRUE(waitForText("Geheim-4711")) << "the field holds \"" << form->text("Name") << "\"";
  scheduler.advance(kFetchSeenThenRestore);
  expectUsersClipboardBack();
}

TEST_F(InsertEndToEnd, TwoOverlappingInsertionsEndWithTheUsersOriginalClipboard) {
  // Time stands still until the first text has arrived, so the second insertion comes
  // while the first one's restore is pending, however long the form takes.
  testing::ManualScheduler scheduler;
  Inserter inserter(ClipboardSwap(pasteboard), *keys, workspace, scheduler);

  inserter.insert("Erika Mustermann", false, target, true, 0, kNotice, PasteKey::standard());
  scheduler.advance(0.06);
  ASSERT_TRUE(waitForText("Erika Mustermann"))
      << "the field holds \"" << form->text("Name") << "\"";
  inserter.insert(", Köln", false, target, true, 0, kNotice, PasteKey::standard());
  EXPECT_EQ(inserter.originalClipboardText()->text, e2e::kUserText);
  scheduler.advance(0.06);
  ASSERT_TRUE(waitForText("Erika Mustermann, Köln"))
      << "the field holds \"" << form->text("Name") << "\"";
  scheduler.advance(kFetchSeenThenRestore);
  expectUsersClipboardBack();
}

TEST_F(InsertEndToEnd, AModifierTheUserStillHoldsDoesNotChangeTheStrokes) {
  // Shift+Return chose the entry, and Shift is still down when the paste comes.
  e2e::HeldKey shift(kShiftL);
  ASSERT_TRUE(shift.isHeld());
  platform::QtScheduler scheduler;
  Inserter inserter(ClipboardSwap(pasteboard), *keys, workspace, scheduler);

  inserter.insert("Ort: Köln", false, target, true, 4, kNotice, PasteKey::standard());
  // With Shift the arrows would select "Köln" and the letter would replace it, in
  // upper case.
  ASSERT_TRUE(waitForText("Ort: Köln")) << "the field holds \"" << form->text("Name") << "\"";
  expectUsersClipboardBack();
  typeA();
  EXPECT_TRUE(waitForText("Ort: aKöln")) << "the field holds \"" << form->text("Name") << "\"";
}

TEST_F(InsertEndToEnd, ATargetThatQuitMeanwhileGetsNothingAndTheTextStays) {
  e2e::FormFixture notes({.title = "Notizen", .applicationId = "org.textorra.OtherFixture"});
  form.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.isTerminated(*target); }, kTimeoutMs));
  ASSERT_TRUE(notes.waitFor([](const auto& state) { return state.active; }));
  testing::ManualScheduler scheduler;
  Inserter inserter(ClipboardSwap(pasteboard), *keys, workspace, scheduler);
  std::vector<std::string> notices;
  inserter.setOnNotice([&](const std::string& notice) { notices.push_back(notice); });

  inserter.insert("Hauptstraße 5", false, target, true, 2, kNotice, PasteKey::standard());
  EXPECT_THAT(notices, ::testing::ElementsAre(kNotice));
  // Whatever the insertion left to do is done; nothing of it may reach the window that has
  // the keyboard.
  scheduler.runUntilIdle();
  EXPECT_TRUE(e2e::nothingElseArrives(notes));
  EXPECT_EQ(readClipboard("UTF8_STRING"), "Hauptstraße 5") << "left for the user to paste";
  EXPECT_EQ(inserter.originalClipboardText()->text, "Hauptstraße 5");
}

}  // namespace
}  // namespace textorra::app
