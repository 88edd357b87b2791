/*
 * Drives the form filling view with real widgets, a fixture model and counting callbacks. Clicks,
 * keys and accessible actions must reach the model; the view must then follow the model in its
 * ticks, details, badges, question fields and fill button. A change of the rows also calls the
 * check callback, which resolves the values again and so decides how many ticked rows can be
 * filled. The tests alter either side, widget or model, and look for the result on the other.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "app/forms/EntryChooser.h"
#include "app/forms/FormFillView.h"
#include "app/shell/Brand.h"
#include "tests/app/forms/FormPanelFixture.h"

namespace textorra::app {
namespace {

using namespace textorra::testing;

class FormFillViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<FormFillView>(
        fixture.model, fixture.resolver(),
        FormFillView::Callbacks{[this] { ++submits; }, [this] { ++cancels; },
                                [this] {
                                  // Plays the caller's part: the view only asks for a check, and
                                  // the values are resolved with a newly requested resolver each
                                  // time.
                                  ++checks;
                                  fixture.model->checkValues(fixture.resolver());
                                }});
    view->resize(640, 520);
    view->show();
    QApplication::setActiveWindow(view.get());
    // Focus and key events need an active window; if it does not become active, the test body is
    // not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  }

  // Finds a row by its object name, "row:f0" for f0. The helpers below use the result without a
  // null check, so the ID must belong to a row.
  QWidget* row(const char* fieldID) const {
    return view->findChild<QWidget*>(QStringLiteral("row:") + QString::fromUtf8(fieldID));
  }
  QCheckBox* tick(const char* fieldID) const { return row(fieldID)->findChild<QCheckBox*>("tick"); }
  QComboBox* chooser(const char* fieldID) const {
    return row(fieldID)->findChild<QComboBox*>("chooser");
  }
  QLabel* detail(const char* fieldID) const { return row(fieldID)->findChild<QLabel*>("detail"); }
  QString badge(const char* fieldID) const {
    return row(fieldID)->findChild<QLabel*>("badgeText")->text();
  }
  QPushButton* fillButton() const { return view->findChild<QPushButton*>("fill"); }
  QWidget* questions() const { return view->findChild<QWidget*>("questions"); }
  // The fields on show; replaced ones are deleted with the next turn of the loop.
  QList<QLineEdit*> questionFields() const {
    QList<QLineEdit*> shown;
    for (QLineEdit* field : questions()->findChildren<QLineEdit*>()) {
      if (field->isVisible()) {
        shown << field;
      }
    }
    return shown;
  }

  // Declared before the view and so destroyed after it, because the view's callbacks use the
  // fixture.
  FormPanelFixture fixture;
  std::unique_ptr<FormFillView> view;
  int submits = 0;
  int cancels = 0;
  int checks = 0;
};

// An entry's title wider than its chooser ends in "…" where it would be cut off.
TEST(EntryChooserTest, ATitleWiderThanTheChooserEndsInAnEllipsis) {
  const QString title = QStringLiteral("Zitat aus der Zwischenablage");
  EntryChooser chooser(nullptr);
  chooser.addItem(title);
  chooser.resize(140, chooser.sizeHint().height());
  chooser.ensurePolished();

  // Rebuilds the style's picture of the box, so that the width measured is that of the text area
  // without the arrow.
  QStyleOptionComboBox option;
  option.initFrom(&chooser);
  option.frame = true;
  option.editable = false;
  const QRect field = chooser.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, &chooser);
  const QString elided = chooser.fontMetrics().elidedText(title, Qt::ElideRight, field.width());
  ASSERT_NE(elided, title) << "the title fits: the chooser is too wide for the case";
  // The expected picture comes from a plain box that holds the already shortened text at the same
  // size. Comparing pixels checks what is painted, not which text the item stores.
  QComboBox shortened;
  shortened.addItem(elided);
  shortened.resize(chooser.size());
  shortened.ensurePolished();

  EXPECT_EQ(chooser.grab().toImage(), shortened.grab().toImage())
      << "the chooser does not show \"" << elided.toStdString() << "\"";
}

TEST_F(FormFillViewTest, ShowsTheKeywordProposalsUntickedUnderTheHeader) {
  EXPECT_EQ(view->findChild<QLabel*>("title")->text(), "3 Felder in Browser");
  EXPECT_EQ(view->findChild<QLabel*>("subtitle")->text(), "Antrag");
  EXPECT_FALSE(view->findChild<QWidget*>("tavoStatus")->isVisible());

  EXPECT_EQ(chooser("f0")->currentText(), "Name");
  EXPECT_EQ(detail("f0")->text(), "Erika Mustermann");
  EXPECT_EQ(badge("f0"), "Stichwort");
  EXPECT_FALSE(tick("f0")->isChecked());
  EXPECT_TRUE(tick("f0")->isEnabled());
  EXPECT_EQ(tick("f0")->accessibleName(), "Name");
  EXPECT_EQ(chooser("f2")->currentText(), "—");
  EXPECT_FALSE(tick("f2")->isEnabled()) << "no entry, nothing to tick";
  EXPECT_EQ(badge("f2"), "");
  // Each chooser reads as the field it fills and then the entry it puts in.
  const auto readAs = [](QWidget* widget, QAccessible::Text text) {
    return QAccessible::queryAccessibleInterface(widget)->text(text);
  };
  EXPECT_EQ(readAs(chooser("f0"), QAccessible::Name), "Name: Name");
  EXPECT_EQ(readAs(chooser("f1"), QAccessible::Name), "IBAN: IBAN");
  EXPECT_EQ(readAs(chooser("f2"), QAccessible::Name), "Bemerkungen: —");
  EXPECT_EQ(readAs(chooser("f2"), QAccessible::Description), "Eintrag");
  EXPECT_EQ(chooser("f2")->count(), 6) << "— and the five entries";

  EXPECT_EQ(fillButton()->text(), "0 Felder ausfüllen");
  EXPECT_FALSE(fillButton()->isEnabled());
  EXPECT_FALSE(questions()->isVisible());
  EXPECT_EQ(checks, 0) << "the first display is no change of the rows";

  // The change comes from the model alone; subtitle and progress mark must follow without another
  // call to the view.
  fixture.model->setTavoStatus(TavoStatus::loading());
  EXPECT_EQ(view->findChild<QLabel*>("subtitle")->text(), "Antrag · Tavo ordnet die Felder zu …");
  EXPECT_TRUE(view->findChild<QWidget*>("tavoStatus")->isVisible());
}

TEST_F(FormFillViewTest, TickingAndChoosingGoThroughTheModelAndRecheckTheValues) {
  QTest::mouseClick(tick("f0"), Qt::LeftButton);
  EXPECT_TRUE(fixture.model->rows()[0].isSelected);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(fillButton()->text(), "1 Feld ausfüllen");
  EXPECT_TRUE(fillButton()->isEnabled());
  // Space changes the box like a click, and both must take the same way to the model.
  QTest::keyClick(tick("f1"), Qt::Key_Space);
  EXPECT_EQ(fillButton()->text(), "2 Felder ausfüllen");
  QTest::mouseClick(tick("f1"), Qt::LeftButton);
  EXPECT_FALSE(fixture.model->rows()[1].isSelected);
  EXPECT_EQ(fillButton()->text(), "1 Feld ausfüllen");

  // Choosing "—" clears the entry and unticks the row.
  QTest::keyClick(chooser("f0"), Qt::Key_Up);
  // Up moves from "Name", the first entry, to the "—" above it, which the model stores as no
  // entry.
  EXPECT_EQ(fixture.model->rows()[0].snippetID, std::nullopt);
  EXPECT_FALSE(tick("f0")->isChecked());
  EXPECT_FALSE(tick("f0")->isEnabled());
  EXPECT_EQ(detail("f0")->text(), "");
  EXPECT_EQ(fillButton()->text(), "0 Felder ausfüllen");
  EXPECT_FALSE(fillButton()->isEnabled());

  EXPECT_EQ(QAccessible::queryAccessibleInterface(chooser("f0"))->text(QAccessible::Name),
            "Name: —");

  // Choosing an entry ticks the row.
  QTest::keyClick(chooser("f2"), Qt::Key_Down);
  EXPECT_EQ(fixture.model->rows()[2].snippetID, "name");
  EXPECT_TRUE(tick("f2")->isChecked());
  EXPECT_EQ(chooser("f2")->currentText(), "Name");
  EXPECT_EQ(fillButton()->text(), "1 Feld ausfüllen");
  // One check for each of the five changes: f0 ticked, f1 ticked, f1 unticked, f0 cleared, f2
  // chosen.
  EXPECT_EQ(checks, 5);
  // A second step, from "Name" to "IBAN", shows that the accessible name follows a later choice
  // too.
  QTest::keyClick(chooser("f2"), Qt::Key_Down);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(chooser("f2"))->text(QAccessible::Name),
            "Bemerkungen: IBAN");
}

// A screen reader ticks a box through its accessible Toggle action, which changes the box
// without a click.
TEST_F(FormFillViewTest, TheRowFollowsItsBoxWhateverTicksIt) {
  const auto toggle = [this](const char* fieldID) {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(tick(fieldID));
    ASSERT_NE(box, nullptr);
    // A failed ASSERT leaves only this lambda; the expectations after the call still run.
    ASSERT_NE(box->actionInterface(), nullptr);
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  };
  toggle("f0");
  EXPECT_TRUE(tick("f0")->isChecked());
  EXPECT_TRUE(fixture.model->rows()[0].isSelected);
  EXPECT_EQ(fillButton()->text(), "1 Feld ausfüllen");
  toggle("f1");
  EXPECT_EQ(fillButton()->text(), "2 Felder ausfüllen");
  toggle("f0");
  EXPECT_FALSE(fixture.model->rows()[0].isSelected);
  EXPECT_EQ(fillButton()->text(), "1 Feld ausfüllen");
  QTest::keyClick(tick("f0"), Qt::Key_Space);
  EXPECT_TRUE(fixture.model->rows()[0].isSelected);
  EXPECT_EQ(fillButton()->text(), "2 Felder ausfüllen");
  EXPECT_EQ(checks, 4) << "one change for each tick";
}

TEST_F(FormFillViewTest, AValueErrorReplacesTheDetailInOrangeAndLeavesTheRowOutOfTheCount) {
  fixture.model->choose("name", "f0");
  // The fixture starts without a secret for this entry, so the check finds an error and the row is
  // ticked but cannot be filled.
  fixture.model->choose("pin", "f2");
  const QString message =
      QString::fromStdString(SnippetValueError::missingSecret("pin", "Karten-PIN").userMessage());
  EXPECT_EQ(detail("f2")->text(), message);
  EXPECT_EQ(detail("f2")->palette().color(QPalette::WindowText), colors::warning(view->palette()));
  EXPECT_TRUE(row("f2")->findChild<QLabel*>("warning")->isVisible());
  EXPECT_TRUE(tick("f2")->isChecked());
  EXPECT_EQ(fillButton()->text(), "1 Feld ausfüllen") << "two ticked, one fillable";

  fixture.secrets["pin"] = "1234";
  // The two clicks leave the tick as it was; they are there for the check that each asks for,
  // which now finds the secret.
  QTest::mouseClick(tick("f2"), Qt::LeftButton);
  QTest::mouseClick(tick("f2"), Qt::LeftButton);
  EXPECT_EQ(detail("f2")->text(), "•••• im Schlüsselbund");
  EXPECT_NE(detail("f2")->palette().color(QPalette::WindowText), colors::warning(view->palette()));
  EXPECT_FALSE(row("f2")->findChild<QLabel*>("warning")->isVisible());
  EXPECT_EQ(fillButton()->text(), "2 Felder ausfüllen");
}

TEST_F(FormFillViewTest, QuestionsOfTickedEntriesAppearAndTheirAnswersGoIntoTheModel) {
  // Choosing through the model also ticks the row, so the entry's two questions appear at once.
  fixture.model->choose("brief", "f2");
  ASSERT_TRUE(questions()->isVisible());
  auto fields = questionFields();
  ASSERT_EQ(fields.size(), 2);
  EXPECT_EQ(fields[0]->placeholderText(), "Empfänger?");
  EXPECT_EQ(fields[1]->placeholderText(), "Betreff?");
  EXPECT_EQ(fields[1]->accessibleName(), "Betreff?");
  // Typing carries the answer into the model under the question's text; setAnswer below goes the
  // other way, from the model into the field.
  QTest::keyClicks(fields[0], "Finanzamt");
  EXPECT_EQ(fixture.model->answers().at("Empfänger?"), "Finanzamt");
  fixture.model->setAnswer("Betreff?", "Steuererklärung");
  EXPECT_EQ(fields[1]->text(), "Steuererklärung");

  // A keychain entry asks the questions of its stored value.
  fixture.model->choose("konto", "f1");
  // Looked up again, because a new set of questions replaces the old fields and the earlier
  // pointers must no longer be used.
  fields = questionFields();
  ASSERT_EQ(fields.size(), 3);
  // "Filiale?" belongs to f1 and moves the questions of f2 down, so the recipient's answer is now
  // at index 1.
  EXPECT_EQ(fields[0]->placeholderText(), "Filiale?") << "in row order";
  EXPECT_EQ(fields[1]->text(), "Finanzamt") << "answers survive the new fields";

  fixture.model->setSelected(false, "f1");
  fixture.model->setSelected(false, "f2");
  EXPECT_FALSE(questions()->isVisible());
}

TEST_F(FormFillViewTest, ReturnFillsOnlyWhileARowCanBeFilledAndEscapeAlwaysCancels) {
  QWidget* focused = QApplication::focusWidget();
  ASSERT_EQ(focused, chooser("f0")) << "the keyboard starts on the first row";
  QTest::keyClick(focused, Qt::Key_Return);
  EXPECT_EQ(submits, 0) << "nothing to fill";
  QTest::keyClick(focused, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);

  QTest::keyClick(tick("f0"), Qt::Key_Space);
  QTest::keyClick(tick("f0"), Qt::Key_Return);
  EXPECT_EQ(submits, 1);
  // The keypad's Enter has a key code of its own and must submit as well, here from a chooser.
  QTest::keyClick(chooser("f1"), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(submits, 2);

  fixture.model->choose("brief", "f2");
  QLineEdit* answer = questionFields().front();
  QTest::keyClick(answer, Qt::Key_Return);
  EXPECT_EQ(submits, 3);
  QTest::keyClick(answer, Qt::Key_Escape);
  EXPECT_EQ(cancels, 2);

  // A focused button takes Return for itself.
  auto* cancel = view->findChild<QPushButton*>("cancel");
  cancel->setFocus();
  QTest::keyClick(cancel, Qt::Key_Return);
  EXPECT_EQ(cancels, 3);
  // Had the view acted on the key as well, this would be 4.
  EXPECT_EQ(submits, 3);
  QTest::mouseClick(fillButton(), Qt::LeftButton);
  EXPECT_EQ(submits, 4);
}

TEST_F(FormFillViewTest, AssistantPercentagesShowOnlyForProbabilitiesThatMakeSense) {
  const auto trusted = [](const char* best, double probability) {
    return TavoSuggestion{best, {{best, probability}}, 0.9, 0.9};
  };
  // 0.875 is 87.5 percent and shows as 88, while NaN and 1.5 are no probabilities from 0 to 1.
  fixture.model->applyTavo({{"f0", trusted("name", 0.875)},
                            {"f1", trusted("iban", std::numeric_limits<double>::quiet_NaN())},
                            {"f2", trusted("brief", 1.5)}});
  EXPECT_EQ(badge("f0"), "88 %");
  EXPECT_EQ(row("f0")->findChild<QWidget*>("badge")->accessibleName(),
            "Vorschlag von Tavo, 88 Prozent");
  EXPECT_TRUE(tick("f0")->isChecked());
  // Whichever layer stops an odd value, no row shows a figure for it.
  for (const char* fieldID : {"f1", "f2"}) {
    // The badge may still hold other text; only a figure is ruled out, on screen and for screen
    // readers.
    EXPECT_FALSE(badge(fieldID).contains("%")) << fieldID;
    EXPECT_FALSE(row(fieldID)->findChild<QWidget*>("badge")->accessibleName().contains("Prozent"))
        << fieldID;
  }

  // A second round must replace the figure of the first: f0 goes from 88 to 30.
  fixture.model->applyTavo({{"f0", trusted("name", 0.3)},
                            {"f1", trusted("iban", -std::numeric_limits<double>::infinity())}});
  EXPECT_EQ(badge("f0"), "30 %");
  EXPECT_FALSE(badge("f1").contains("%"));
}

// Every text the widgets and their accessibility show, the choosers' items included.
QStringList everyText(QWidget* root) {
  QStringList texts;
  // Goes through all descendants, hidden ones included, but not root itself.
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    texts << widget->accessibleName() << widget->accessibleDescription() << widget->toolTip();
    // The accessible interface can compute texts that the widget's own properties do not hold, so
    // both are collected.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget)) {
      for (const auto kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
        texts << accessible->text(kind);
      }
    }
    // The four classes do not derive from one another, so the order of the branches does not
    // matter.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      texts << label->text();
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      texts << field->text() << field->placeholderText();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      texts << button->text();
    } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
      for (int index = 0; index < box->count(); ++index) {
        texts << box->itemText(index);
      }
    }
  }
  return texts;
}

TEST_F(FormFillViewTest, ProtectedEntriesAreShownOnlyMasked) {
  fixture.model->choose("iban", "f1");
  fixture.model->choose("konto", "f2");
  const QStringList texts = everyText(view.get());
  // Finding both masks first shows that the two entries are on display, so that the search below
  // cannot pass on an empty list.
  EXPECT_TRUE(texts.contains("•••• 3000"));
  EXPECT_TRUE(texts.contains("•••• im Schlüsselbund"));
  for (const QString& text : texts) {
    // Pieces of the values, so that a partly shown one is caught too; the last digits, 3000, are
    // allowed as part of the mask.
    for (const char* secret : {"DE89", "3704", "Geheimdepot", "4711"}) {
      EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace textorra::app
