// An entry waiting for its title, as the window shows it: said at the title field, not as
// a file problem; closing the window or quitting asks first; an empty new entry goes
// without a word; edits an earlier quit kept aside are told in a banner.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/editor/HeldBackQuestion.h"
#include "app/editor/UnsavedEditsNotice.h"
#include "tests/app/editor/EditorWindowFixture.h"

namespace textorra::testing {
namespace {

class EditorClosingTest : public EditorWindowTest {
 protected:
  QMessageBox* question() const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QLatin1String("heldBackQuestion") && widget->isVisible()) {
        return qobject_cast<QMessageBox*>(widget);
      }
    }
    return nullptr;
  }
  void answer(const QString& button) {
    QMessageBox* box = question();
    ASSERT_NE(box, nullptr) << "nobody asked";
    for (QAbstractButton* candidate : box->buttons()) {
      if (candidate->text() == button) {
        candidate->click();
        settle();
        return;
      }
    }
    FAIL() << "no button " << button.toStdString();
  }
  QString state() const { return child<QLabel>("saveStateText").text(); }
};

TEST_F(EditorClosingTest, AnEntryWithoutTitleSaysSoAtItsTitleAndTheRestIsSaved) {
  openWindow();
  const std::string added = model->addSnippet();
  settle();
  const auto& note = child<QLabel>("titleMissing");
  EXPECT_TRUE(note.isVisibleTo(window.get()));
  EXPECT_TRUE(note.text().startsWith(QStringLiteral("Titel fehlt")));
  EXPECT_EQ(child<QLineEdit>("titleField").accessibleDescription(), note.text());
  EXPECT_FALSE(child<QWidget>("entryIssues").isVisibleTo(window.get()))
      << "said once, at the field";
  EXPECT_FALSE(child<QWidget>("saveBanner").isVisibleTo(window.get())) << "no file problem";
  EXPECT_EQ(state(),
            QStringLiteral("Ein Eintrag ohne Titel wird gespeichert, sobald er einen Titel hat"));
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("Snippets bearbeiten – Gespeichert bis auf einen Eintrag ohne Titel"));

  setValue("waise", "anders");
  scheduler.advance(0.6);
  settle();
  EXPECT_NE(fileBytes().find("anders"), std::string::npos) << "the other edit is saved";

  setTitle(added, "Telefon");
  scheduler.advance(0.6);
  settle();
  EXPECT_FALSE(note.isVisibleTo(window.get()));
  EXPECT_EQ(state(), QStringLiteral("Gespeichert"));
  EXPECT_NE(fileBytes().find("Telefon"), std::string::npos);
}

TEST_F(EditorClosingTest, ClosingAsksWhileAnEntryWaitsAndDropsAnEmptyOneWithoutAWord) {
  openWindow();
  int disappeared = 0;
  QObject::connect(window.get(), &app::editor::EditorWindow::disappeared, [&] { ++disappeared; });

  model->addSnippet();  // nothing typed: it just goes
  settle();
  window->close();
  settle();
  EXPECT_EQ(question(), nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(disappeared, 1);
  EXPECT_EQ(ids().size(), 4U);

  window->show();
  settle();
  const std::string added = model->addSnippet();
  setValue(added, "0221 123");
  model->setSelection({"iban"});
  settle();
  window->close();
  settle();
  EXPECT_TRUE(window->isVisible()) << "not closed before the answer";
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(question()->text(), QStringLiteral("„Ohne Titel“ ist noch nicht gespeichert"));

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  answer(QStringLiteral("Zurück zum Eintrag"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(model->selection(), std::set<std::string>{added});
  EXPECT_EQ(QApplication::focusWidget(), &child<QLineEdit>("titleField"))
      << "back in the title that is missing";

  window->close();
  settle();
  answer(QStringLiteral("Verwerfen"));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(disappeared, 2);
  EXPECT_EQ(model->snippet(added), nullptr);
  EXPECT_FALSE(model->isDirty());
}

TEST_F(EditorClosingTest, QuittingAsksTheSameAndGoesBackToTheEntryOrQuits) {
  openWindow();
  window->close();
  settle();
  int quits = 0;
  std::vector<std::string> wentBack;
  const auto quit = [&] {
    app::editor::quitAfterAsking(
        *model, nullptr, [&](const std::string& id) { wentBack.push_back(id); }, [&] { ++quits; });
    settle();
  };

  quit();
  EXPECT_EQ(quits, 1) << "nothing waits: quits at once";

  model->addSnippet();  // empty: dropped, no question
  const std::string second = model->addSnippet();
  model->update(second, [](Snippet& snippet) { snippet.tags = {"telefon"}; });
  const std::string third = model->addSnippet();
  setValue(third, "x");
  quit();
  EXPECT_EQ(quits, 1);
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(question()->text(),
            QStringLiteral("2 Einträge ohne Titel sind noch nicht gespeichert"));
  answer(QStringLiteral("Zurück zum Eintrag"));
  EXPECT_EQ(wentBack, std::vector<std::string>{second});
  EXPECT_EQ(quits, 1);

  quit();
  answer(QStringLiteral("Verwerfen"));
  EXPECT_EQ(quits, 2);
  EXPECT_TRUE(model->heldBackIDs().empty());
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::saved)
      << "nothing left to keep aside";
}

TEST_F(EditorClosingTest, EditsAnEarlierQuitKeptAsideAreToldInABannerUntilDismissed) {
  open();
  setValue(model->addSnippet(), "Entwurf");
  ASSERT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  model = std::make_unique<EditorModel>(*store);  // the next start

  std::vector<std::string> toasts;
  app::editor::announceUnsavedEdits(*model,
                                    [&](const std::string& text) { toasts.push_back(text); });
  ASSERT_EQ(toasts.size(), 1U);
  EXPECT_NE(toasts.front().find("snippets.unsaved.json"), std::string::npos);

  makeWindow();
  const auto& banner = child<QWidget>("unsavedEditsBanner");
  EXPECT_TRUE(banner.isVisibleTo(window.get()));
  QString shown;
  for (const QLabel* label : banner.findChildren<QLabel*>()) {
    shown += label->text() + QLatin1Char('\n');
  }
  EXPECT_TRUE(shown.contains(QString::fromStdString(model->unsavedFileURL().string())))
      << shown.toStdString();
  child<QPushButton>("dismissUnsavedEdits").click();
  settle();
  EXPECT_FALSE(banner.isVisibleTo(window.get()));

  EditorModel thirdStart(*store);
  toasts.clear();
  app::editor::announceUnsavedEdits(thirdStart,
                                    [&](const std::string& text) { toasts.push_back(text); });
  EXPECT_TRUE(toasts.empty()) << "told once";
}

}  // namespace
}  // namespace textorra::testing
