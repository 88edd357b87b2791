// The paste road on the X11 desktop as the program takes it: the workspace that follows
// the window manager (activation, the ping that finds a hung application), XTest strokes
// and the real clipboard, into a Qt form, a GTK form and a Firefox page, with the user's
// clipboard held by another application.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "app/insert/Inserter.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/e2e/insert/KeyboardMap.h"
#include "tests/e2e/insert/NothingElseArrives.h"
#include "tests/e2e/insert/UserClipboard.h"
#include "tests/e2e/insert/WindowTitle.h"
#include "tests/e2e/support/Frontmost.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/fixtures/webpage/FirefoxPage.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

using e2e::FormFixture;
using platform::RunningApplication;
using ::testing::ElementsAre;

constexpr int kTimeoutMs = 10000;
constexpr int kFirefoxStartMs = 60000;
constexpr unsigned long kLatinV = 0x76;  // the keysym of "v"
const std::string kNotice = "Hinweis";

// A field whose text the page shows in its title, in brackets, from the moment it has the
// focus: the window title tells the test what the field holds.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html lang="de"><head><meta charset="utf-8"><title>geladen</title></head>
<body><input id="name" autofocus onfocus="document.title = '[' + this.value + ']'"
 oninput="document.title = '[' + this.value + ']'"></body></html>)";

const char* nameOf(FormFixture::Toolkit toolkit) {
  return toolkit == FormFixture::Toolkit::qt ? "Qt" : "GTK";
}

class PasteIntoApplications : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
    inserter = std::make_unique<Inserter>(ClipboardSwap(pasteboard), *keys, workspace, scheduler);
    inserter->setOnNotice([this](const std::string& notice) { notices.push_back(notice); });
  }

  // The application of `pid` once its window is the frontmost one.
  std::optional<RunningApplication> frontmost(pid_t pid, int timeoutMs = kTimeoutMs) {
    if (!e2e::becomesFrontmost(workspace, pid, timeoutMs)) {
      return std::nullopt;
    }
    return workspace.frontmostApplication();
  }

  // The user copies, then `text` is inserted into `target`: it arrives in the field that
  // `field` reads, and the user's clipboard comes back.
  void expectPasted(const RunningApplication& target, const std::function<std::string()>& field,
                    const std::string& text) {
    notices.clear();
    e2e::UserClipboard user;
    ASSERT_TRUE(user.copy(pasteboard));
    inserter->insert(text, false, target, true, 0, kNotice, PasteKey::standard());
    EXPECT_TRUE(QTest::qWaitFor([&] { return field() == text; }, kTimeoutMs))
        << "the field holds \"" << field() << "\"";
    EXPECT_TRUE(user.isBack(pasteboard));
    EXPECT_TRUE(notices.empty()) << notices.front();
  }

  // The user copies, then `text` is inserted into `target` and takes the no-paste road:
  // the notice, which ends the insertion, and the text left on the clipboard. Whether
  // anything reached the form is for the caller to prove once the form runs.
  void expectLeftOnClipboard(const RunningApplication& target, const std::string& text) {
    notices.clear();
    e2e::UserClipboard user;
    ASSERT_TRUE(user.copy(pasteboard));
    inserter->insert(text, false, target, true, 0, kNotice, PasteKey::standard());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.empty(); }, kTimeoutMs));
    EXPECT_THAT(notices, ElementsAre(kNotice));
    EXPECT_EQ(e2e::readClipboard("UTF8_STRING"), text) << "left for the user to paste";
    EXPECT_EQ(inserter->originalClipboardText()->text, text) << "no restore is pending";
  }

  // The user copies, then `text` is inserted into `target`, which does not react: nothing is
  // typed, the notice says so, and the user's clipboard is back at once. Whether anything
  // reached the form is for the caller to prove once the form runs.
  void expectNotInserted(const RunningApplication& target, const std::string& text) {
    notices.clear();
    e2e::UserClipboard user;
    ASSERT_TRUE(user.copy(pasteboard));
    inserter->insert(text, false, target, true, 0, kNotice, PasteKey::standard());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notices.empty(); }, kTimeoutMs));
    EXPECT_THAT(notices, ElementsAre(::testing::StartsWith("Nicht eingefügt: ")));
    EXPECT_TRUE(user.isBack(pasteboard));
    EXPECT_EQ(inserter->originalClipboardText()->text, e2e::kUserText) << "nothing is pending";
  }

  std::unique_ptr<platform::XTestKeyStrokePoster> keys = platform::XTestKeyStrokePoster::open();
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  platform::ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  platform::QtScheduler scheduler;
  std::unique_ptr<Inserter> inserter;
  std::vector<std::string> notices;
};

TEST_F(PasteIntoApplications, EveryFormGetsTheTextAndTheUserTheClipboardBack) {
  for (const auto toolkit : {FormFixture::Toolkit::qt, FormFixture::Toolkit::gtk}) {
    SCOPED_TRACE(nameOf(toolkit));
    FormFixture form({.toolkit = toolkit});
    const auto target = frontmost(form.pid());
    ASSERT_TRUE(target) << "the form is not the frontmost application";
    ASSERT_TRUE(form.waitFor([](const auto& state) { return state.focus == "Name"; }));
    expectPasted(
        *target, [&] { return form.text("Name"); }, "Hauptstraße 5 – Büro");
  }
}

TEST_F(PasteIntoApplications, AFirefoxPageGetsTheTextAndTheUserTheClipboardBack) {
  e2e::FirefoxPage firefox(kPage);
  const auto target = frontmost(firefox.pid(), kFirefoxStartMs);
  ASSERT_TRUE(target) << "Firefox is not the frontmost application";
  const auto field = [&] {
    const std::string title = e2e::windowTitle(target->window).value_or("");
    const auto end = title.find(']');
    return title.starts_with('[') && end != std::string::npos ? title.substr(1, end - 1)
                                                              : "(no focus: " + title + ")";
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return field().empty(); }, kFirefoxStartMs))
      << "the page's field never took the focus: " << field();
  expectPasted(*target, field, "Schloßstraße 5, Köln");
}

// A hung application would take Ctrl+V only once it recovers, when the user's clipboard
// is back, and paste that instead.
TEST_F(PasteIntoApplications, AStoppedApplicationGetsNothingAndTheUserTheClipboardBack) {
  for (const auto toolkit : {FormFixture::Toolkit::qt, FormFixture::Toolkit::gtk}) {
    SCOPED_TRACE(nameOf(toolkit));
    FormFixture form({.toolkit = toolkit});
    const auto target = frontmost(form.pid());
    ASSERT_TRUE(target) << "the form is not the frontmost application";
    ASSERT_EQ(::kill(form.pid(), SIGSTOP), 0);
    expectNotInserted(*target, "geheim-4711");
    ASSERT_EQ(::kill(form.pid(), SIGCONT), 0);
    EXPECT_TRUE(e2e::nothingElseArrives(form)) << "typed into once it ran again";
  }
}

// Our own window as the target (the onboarding's try-it field): another window of ours
// that has the keyboard, as the picker had, is not the target; the named window is
// activated and gets the text.
TEST_F(PasteIntoApplications, OurOwnWindowIsTheTargetNotAnyWindowOfOurs) {
  QLineEdit target;
  QLineEdit other;
  target.setWindowTitle(QStringLiteral("Ziel"));
  other.setWindowTitle(QStringLiteral("Anderes"));
  target.show();
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  const RunningApplication own{::getpid(), std::nullopt, std::nullopt,
                               static_cast<std::uint64_t>(target.winId())};
  EXPECT_FALSE(workspace.isActive(own)) << "another window of ours counts as the target";
  expectPasted(
      own, [&] { return target.text().toStdString(); }, "Hier ausprobiert");
  EXPECT_EQ(other.text().toStdString(), "");
}

// A protected value meant for a hung application does not stay on the clipboard either:
// the user's own copy is back at once, and the application, running again, gets nothing.
TEST_F(PasteIntoApplications, AProtectedValueForAStoppedApplicationLeavesTheClipboardAtOnce) {
  FormFixture form({.toolkit = FormFixture::Toolkit::gtk});
  const auto target = frontmost(form.pid());
  ASSERT_TRUE(target) << "the form is not the frontmost application";
  ASSERT_EQ(::kill(form.pid(), SIGSTOP), 0);
  e2e::UserClipboard user;
  ASSERT_TRUE(user.copy(pasteboard));
  // In virtual time: the stopped form cannot answer, however long the polls last.
  testing::ManualScheduler virtualTime;
  Inserter holding(ClipboardSwap(pasteboard), *keys, workspace, virtualTime);
  holding.setOnNotice([this](const std::string& notice) { notices.push_back(notice); });
  holding.insert("12/345/67890", true, *target, true, 0, kNotice, PasteKey::standard());
  virtualTime.advance(1);  // the paste's first pause and its unanswered polls
  ASSERT_THAT(notices, ElementsAre(::testing::StartsWith("Nicht eingefügt: ")));
  EXPECT_TRUE(user.isBack(pasteboard));
  EXPECT_EQ(virtualTime.pendingCount(), 0u) << "nothing is held for later";
  ASSERT_EQ(::kill(form.pid(), SIGCONT), 0);
  EXPECT_TRUE(e2e::nothingElseArrives(form)) << "typed into once it ran again";
}

// Ctrl+V types Latin "v": on a keyboard map without it, the stroke goes through a spare
// keycode lent that symbol, and the map is as before a moment later.
TEST_F(PasteIntoApplications, AKeyboardWithoutLatinVStillPastes) {
  e2e::KeyboardMap map;
  ASSERT_TRUE(map.saved());
  FormFixture qt({.toolkit = FormFixture::Toolkit::qt});
  const auto qtTarget = frontmost(qt.pid());
  FormFixture gtk({.toolkit = FormFixture::Toolkit::gtk, .title = "Lieferadresse"});
  const auto gtkTarget = frontmost(gtk.pid());
  ASSERT_TRUE(qtTarget && gtkTarget) << "a form did not become the frontmost application";
  for (const char* layout : {"ru", "gr"}) {
    ASSERT_TRUE(map.useLayout(layout));
    ASSERT_FALSE(map.types(kLatinV)) << layout;
    // The inserter brings each form to the front in turn.
    for (auto [form, target] : {std::pair{&qt, *qtTarget}, std::pair{&gtk, *gtkTarget}}) {
      SCOPED_TRACE(std::string(layout) + ", " + (form == &qt ? "Qt" : "GTK"));
      form->set("Name", "");
      ASSERT_TRUE(form->waitFor([](const auto& state) { return state.fields.at("Name").empty(); }));
      expectPasted(
          target, [form] { return form->text("Name"); }, "Адрес: Köln");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !map.types(kLatinV); }, kTimeoutMs))
        << "the lent keycode was not given back";
  }
}

TEST_F(PasteIntoApplications, AKeyboardWithoutLatinVAndNoSpareKeyLeavesTheTextWithTheNotice) {
  e2e::KeyboardMap map;
  ASSERT_TRUE(map.saved());
  FormFixture form({.toolkit = FormFixture::Toolkit::qt});
  const auto target = frontmost(form.pid());
  ASSERT_TRUE(target) << "the form is not the frontmost application";
  ASSERT_TRUE(map.useLayout("ru"));
  ASSERT_TRUE(map.useUpSpareKeycodes());
  expectLeftOnClipboard(*target, "geheim-4711");
  EXPECT_TRUE(e2e::nothingElseArrives(form));
}

}  // namespace
}  // namespace textorra::app
