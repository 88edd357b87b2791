/*
 * Checks the legibility measurement on real widgets. The first test shows one window with labels,
 * a button and a list whose colours and sizes lie on both sides of the limits, measures it once
 * and looks each text up in the result. The second measures a list before and after scrolling, as
 * a text counts only while it is in view. Both wait until the window is exposed, because the
 * measurement works on a shown window.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "tests/screenshots/TextContrast.h"

namespace textorra::app::screenshots {
namespace {

const QColor kWindow(0xef, 0xef, 0xef);

// One label and the expected verdict in `flagged`. The text is also the key for finding the label
// in the result, so it must be unique and no longer than the 40 characters a report keeps.
struct LabelCase {
  const char* text;
  QColor color;
  double points;
  bool bold;
  bool enabled;
  bool flagged;
};

bool flags(const std::vector<IllegibleText>& problems, const QString& text) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const IllegibleText& problem) { return problem.text == text; });
}

// Texts of labels, buttons and list rows measured against the window they are shown in.
TEST(TextContrastTest, FaintAndTinyTextsAreFoundWhereverTheyArePainted) {
  // Each grey tests one limit. 0x80 on the window colour reaches about 3.4:1, which is enough for
  // 18 pt and for bold 14 pt, where 3:1 is required, but not for plain 14 pt, which needs 4.5:1.
  // "Winzig" has full contrast and fails by size alone, at 7 pt against the limit of 8.
  // "Abgeschaltet" is faint but disabled, so its ratio is excused.
  const LabelCase cases[] = {
      {"Schwarz", Qt::black, 10, false, true, false},
      {"Grau auf Grau", QColor(0x77, 0x77, 0x77), 10, false, true, true},
      {"Knapp lesbar", QColor(0x59, 0x59, 0x59), 10, false, true, false},
      {"Grosses Grau", QColor(0x80, 0x80, 0x80), 18, false, true, false},
      {"Fettes Grau", QColor(0x80, 0x80, 0x80), 14, true, true, false},
      {"Halbfettes Grau", QColor(0x80, 0x80, 0x80), 14, false, true, true},
      {"Abgeschaltet", QColor(0xb0, 0xb0, 0xb0), 10, false, false, false},
      {"Winzig", Qt::black, 7, false, true, true},
      {"Durchscheinend", QColor(0, 0, 0, 90), 10, false, true, true},
  };
  QWidget window;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, kWindow);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Button, kWindow);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&window);
  for (const LabelCase& sample : cases) {
    auto* label = new QLabel(QString::fromUtf8(sample.text));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, sample.color);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, sample.color);
    label->setPalette(colours);
    QFont font = label->font();
    font.setPointSizeF(sample.points);
    font.setBold(sample.bold);
    label->setFont(font);
    label->setEnabled(sample.enabled);
    layout->addWidget(label);
  }
  auto* button = new QPushButton(QStringLiteral("Blasser Knopf"));
  QPalette buttonColours = button->palette();
  buttonColours.setColor(QPalette::ButtonText, QColor(0xc8, 0xc8, 0xc8));
  button->setPalette(buttonColours);
  layout->addWidget(button);
  auto* list = new QListWidget;
  list->addItem(QStringLiteral("Lesbare Zeile"));
  list->addItem(QStringLiteral("Blasse Zeile"));
  list->item(1)->setForeground(QColor(0xbb, 0xbb, 0xbb));
  // Both rows have to be in view at this height: a hidden row is not reported, and the check for
  // "Blasse Zeile" would fail.
  list->setFixedHeight(80);
  layout->addWidget(list);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const auto problems = illegibleTexts(window, 8.0);
  for (const LabelCase& sample : cases) {
    EXPECT_EQ(flags(problems, QString::fromUtf8(sample.text)), sample.flagged) << sample.text;
  }
  EXPECT_TRUE(flags(problems, QStringLiteral("Blasser Knopf")));
  EXPECT_TRUE(flags(problems, QStringLiteral("Blasse Zeile")));
  EXPECT_FALSE(flags(problems, QStringLiteral("Lesbare Zeile")));
  const auto grey = std::find_if(problems.begin(), problems.end(), [](const IllegibleText& p) {
    return p.text == QStringLiteral("Grau auf Grau");
  });
  // Stops the test if the entry is missing, since the lines below dereference the iterator.
  ASSERT_NE(grey, problems.end());
  // The relative luminances are about 0.8631 for 0xef and 0.1845 for 0x77; with 0.05 added to
  // each, 0.9131 / 0.2345 = 3.89.
  EXPECT_NEAR(grey->ratio, 3.89, 0.05);
  EXPECT_EQ(grey->required, 4.5);
  EXPECT_TRUE(grey->widget.startsWith(QStringLiteral("QLabel")));
}

// A text scrolled out of a list's view is not on screen and is not measured.
TEST(TextContrastTest, TextsOutsideTheVisibleAreaAreNotMeasured) {
  QListWidget list;
  for (int row = 0; row < 40; ++row) {
    list.addItem(QStringLiteral("Zeile %1").arg(row));
  }
  // The last of the 40 rows gets a nearly white text, so it is reported as soon as it is visible.
  // Its absence from the first result therefore comes from the scroll position.
  list.item(39)->setForeground(QColor(0xf8, 0xf8, 0xf8));
  list.resize(200, 120);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  EXPECT_FALSE(flags(illegibleTexts(list, 6.0), QStringLiteral("Zeile 39")));
  list.scrollToBottom();
  // Lets the list handle the events that scrolling has queued before it is measured again.
  QApplication::processEvents();
  EXPECT_TRUE(flags(illegibleTexts(list, 6.0), QStringLiteral("Zeile 39")));
}

}  // namespace
}  // namespace textorra::app::screenshots
