// The picker's shortcut pressed right after the keyboard map changed, and as the first key
// of a fresh desktop session: every press reaches the program, none the focused form.
#include <QProcess>
#include <QTest>
#include <iterator>
#include <memory>
#include <string>

#include <X11/keysym.h>

#include "tests/e2e/walk/Walk.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

constexpr int kPressWaitMs = 8000;
constexpr int kSessionWaitMs = 180000;

bool run(const QString& program, const QStringList& arguments) {
  return QProcess::execute(program, arguments) == 0;
}

class ShortcutRoad : public WalkRoad {
 protected:
  void SetUp() override {
    WalkRoad::SetUp();
    program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
      {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
    startProgram();
    form = std::make_unique<FormFixture>();
    ASSERT_TRUE(form->waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not take the keyboard";
  }

  void TearDown() override { run("setxkbmap", {"us"}); }

  std::unique_ptr<FormFixture> form;
};

// A layout switch and a key lent for a synthetic stroke, each followed at once by the
// shortcut: the map change must not leave a moment without the grab.
TEST_F(ShortcutRoad, TheShortcutRightAfterAKeyboardMapChangeOpensThePicker) {
  // A key whose symbol is not on the map is typed on a spare keycode lent for it and
  // given back: two map changes, as the paste's lent key makes.
  const QStringList changes[] = {
      {"setxkbmap", "de"},
      {"xdotool", "key", "Cyrillic_zhe"},
      {"setxkbmap", "us"},
      {"xdotool", "key", "Greek_alpha"},
  };
  int reached = 0;
  for (const QStringList& change : changes) {
    ASSERT_TRUE(run(change.front(), change.mid(1))) << change.join(' ').toStdString();
    chord({XK_Control_L, XK_space});
    if (waitForFocusedWindow("Textorra", kPressWaitMs)) {
      ++reached;
      press(XK_Escape);
    }
    ASSERT_TRUE(waitForFocusedWindow("Rechnungsadresse"));
  }
  EXPECT_EQ(reached, static_cast<int>(std::size(changes))) << "presses that reached the program";
}

// The first synthetic key of a fresh X server changes the keyboard map as well.
TEST(FreshSessionRoad, TheFirstShortcutOfAFreshSessionOpensThePicker) {
  QProcess session;
  session.setProcessChannelMode(QProcess::MergedChannels);
  session.start(TEXTORRA_WITH_DESKTOP, {TEXTORRA_FIRST_SHORTCUT});
  ASSERT_TRUE(session.waitForFinished(kSessionWaitMs)) << "the fresh session did not end";
  EXPECT_EQ(session.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(session.exitCode(), 0) << session.readAll().toStdString();
}

}  // namespace
}  // namespace textorra::e2e
