/*
 * Measures on real widgets and palettes whether the application's look stays legible: focus rings,
 * borders, button padding, selection colours and symbols. Most tests run once with the light and
 * once with the dark palette, set the derived palette application-wide, show a small window and
 * compare pixels of its grabbed image. The fixture installs the look before each test and puts the
 * earlier palette back afterwards, since the palette is shared by the whole process. The windows
 * must become active before a grab, as a widget has keyboard focus only in an active window.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/shell/AppLook.h"
#include "app/shell/Brand.h"
#include "app/shell/Contrast.h"
#include "app/shell/LinkLabel.h"
#include "tests/screenshots/Palettes.h"

namespace textorra::app {
namespace {

struct Variant {
  const char* name;
  QPalette palette;
};

std::vector<Variant> variants() {
  // The palettes as a desktop would supply them; the tests pass them through appLook::palette to
  // get the application's own.
  return {{"light", screenshots::lightPalette()}, {"dark", screenshots::darkPalette()}};
}

class AppLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before the look is installed, so that TearDown restores the state from before the test
    // and not one that install may have changed.
    original_ = QApplication::palette();
    appLook::install();
  }
  void TearDown() override { QApplication::setPalette(original_); }

  QPalette original_;
};

// The largest contrast between a pixel of `after` and the same pixel of `before`.
double strongestChange(const QImage& before, const QImage& after) {
  // 1 is the ratio of two equal colours, so images without any difference give exactly 1. The
  // result is the single strongest pixel and not an average, because a thin ring covers few
  // pixels. Both images must have the same size, as the loops run over the bounds of the first
  // only.
  double strongest = 1;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      strongest =
          std::max(strongest, contrast::ratio(before.pixelColor(x, y), after.pixelColor(x, y)));
    }
  }
  return strongest;
}

// Each kind of control shows the keyboard focus: focused, it looks different from unfocused
// by a ring of at least 3:1 against what was there, primary buttons included.
TEST_F(AppLookTest, EveryKindOfControlShowsTheKeyboardFocus) {
  using Make = std::function<QWidget*()>;
  // Functions rather than finished widgets, because each palette needs a fresh control that is
  // created after the palette is set and is deleted with its window.
  const std::pair<const char*, Make> kinds[] = {
      {"prominent button",
       [] {
         auto* button = new QPushButton(QStringLiteral("6 Felder ausfüllen"));
         button->setPalette(colors::prominent(button->palette()));
         button->setDefault(true);
         return button;
       }},
      {"button", [] { return new QPushButton(QStringLiteral("Abbrechen")); }},
      {"check box", [] { return new QCheckBox(QStringLiteral("Name")); }},
      {"line edit", [] { return new QLineEdit(QStringLiteral("St-2026/0815")); }},
      {"combo box",
       [] {
         auto* combo = new QComboBox;
         combo->addItems({QStringLiteral("Name"), QStringLiteral("Firma")});
         return combo;
       }},
      {"slider", [] { return new QSlider(Qt::Horizontal); }},
      {"tool button",
       [] {
         auto* tool = new QToolButton;
         tool->setText(QStringLiteral("Neue Gruppe …"));
         tool->setFocusPolicy(Qt::StrongFocus);
         return tool;
       }},
      {"radio button", [] { return new QRadioButton(QStringLiteral("Normal")); }},
      {"list row",
       [] {
         auto* list = new QListWidget;
         list->addItems({QStringLiteral("Bankdaten"), QStringLiteral("Büro")});
         // Gives the list a current row, so that the focus has a row to show on.
         list->setCurrentRow(0);
         list->setFixedHeight(60);
         return list;
       }},
      {"link",
       [] {
         auto* link = new LinkLabel(
             QStringLiteral("<a href=\"https://example.invalid\">Datenschutzerklärung lesen</a>"));
         // The link must be reachable by keyboard for it to take part in this test; the mouse flag
         // alone would not make it so.
         link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
         link->setFocusPolicy(Qt::StrongFocus);
         return link;
       }},
      {"tab bar",
       [] {
         auto* tabs = new QTabBar;
         tabs->addTab(QStringLiteral("Allgemein"));
         tabs->addTab(QStringLiteral("Tavo"));
         return tabs;
       }},
  };
  for (const Variant& variant : variants()) {
    // Set before the control is made, so that the prominent button derives its colours from this
    // palette.
    QApplication::setPalette(appLook::palette(variant.palette));
    for (const auto& [kind, make] : kinds) {
      // Lives for one round only. Adding the two widgets to its layout makes them its children, so
      // they are deleted with it.
      QWidget window;
      auto* layout = new QHBoxLayout(&window);
      QWidget* control = make();
      auto* other = new QLineEdit;
      layout->addWidget(control);
      layout->addWidget(other);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << kind;
      // The neighbour takes the focus first; otherwise the control, being first in the window,
      // could already hold it and both images would look the same.
      other->setFocus(Qt::TabFocusReason);
      // Lets the repaints caused by the change of focus happen before the image is taken.
      QApplication::processEvents();
      const QImage unfocused = control->grab().toImage();
      // The Tab reason stands for focus reached by keyboard, which a style may draw differently
      // from focus gained by a click.
      control->setFocus(Qt::TabFocusReason);
      QApplication::processEvents();
      // Without this a control that refuses the focus would be reported as one with too weak a
      // ring.
      ASSERT_TRUE(control->hasFocus()) << kind;
      const QImage focused = control->grab().toImage();
      EXPECT_GE(strongestChange(unfocused, focused), contrast::kLargeTextAndBorders)
          << variant.name << " " << kind;
    }
  }
}

// A prominent button rings its focus inside its fill: the text keeps clear of the ring
// also where it is long, enabled or not.
TEST_F(AppLookTest, AProminentButtonLeavesItsFocusRingRoomBesideTheText) {
  for (const bool enabled : {true, false}) {
    QPushButton button(QStringLiteral("Ohne Browser-Zugriff weiter"));
    button.setPalette(colors::prominent(button.palette()));
    button.setEnabled(enabled);
    const int text = button.fontMetrics().horizontalAdvance(button.text());
    // Half of what the size hint adds to the text is the room on each side. For a text 180 pixels
    // wide the hint must be at least 196; 195 leaves 15, which halves to 7 and fails.
    EXPECT_GE((button.sizeHint().width() - text) / 2, 8) << enabled;
  }
}

// The edge of an input and the box of an unticked check box stand out from the window at
// 3:1 in both palettes.
TEST_F(AppLookTest, InputsAndCheckBoxesHaveVisibleBorders) {
  for (const Variant& variant : variants()) {
    const QPalette palette = appLook::palette(variant.palette);
    QApplication::setPalette(palette);
    QWidget window;
    window.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* box = new QCheckBox(QStringLiteral("Firma"));
    auto* focus = new QPushButton(QStringLiteral("Fertig"));
    layout->addWidget(field);
    layout->addWidget(box);
    layout->addWidget(focus);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Moves the focus away from the field and the check box, so that their plain borders are
    // measured and not a focus ring.
    focus->setFocus();
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    const QColor background = palette.color(QPalette::Window);
    // Walks to the right from a point and keeps the highest contrast with the window colour. Three
    // pixels are tried, so the border need not lie exactly on the first one.
    auto strongestAlong = [&](QPoint from, int steps) {
      double strongest = 1;
      for (int step = 0; step < steps; ++step) {
        strongest = std::max(strongest,
                             contrast::ratio(image.pixelColor(from + QPoint(step, 0)), background));
      }
      return strongest;
    };
    const QRect fieldRect = field->geometry();
    EXPECT_GE(strongestAlong(QPoint(fieldRect.left(), fieldRect.center().y()), 3),
              contrast::kLargeTextAndBorders)
        << variant.name << " line edit";
    QStyleOptionButton option;
    option.initFrom(box);
    // The style gives the indicator relative to the check box, while the image covers the whole
    // window, hence the shift by the box's position. The label beside it is not measured.
    const QRect indicator = box->style()
                                ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                                .translated(box->geometry().topLeft());
    EXPECT_GE(strongestAlong(QPoint(indicator.left(), indicator.center().y()), 3),
              contrast::kLargeTextAndBorders)
        << variant.name << " check box";
  }
}

// The accent is the brand colour: selections and links use it, with text that reads on it.
TEST_F(AppLookTest, SelectionsUseTheBrandColourWithLegibleText) {
  for (const Variant& variant : variants()) {
    const QPalette palette = appLook::palette(variant.palette);
    // The brand colour is worked out from the desktop's palette, not from the derived one, and the
    // two must agree on it.
    EXPECT_EQ(palette.color(QPalette::Highlight), colors::brand(variant.palette)) << variant.name;
    // The style tints the desktop's palette itself, whenever the desktop changes it.
    QPalette polished = variant.palette;
    // Starts from the untouched desktop palette, to show that polishing leads to the same accent
    // as appLook::palette does.
    AppStyle(QStyleFactory::create(QStringLiteral("Fusion"))).polish(polished);
    EXPECT_EQ(polished.color(QPalette::Highlight), palette.color(QPalette::Highlight))
        << variant.name;
    EXPECT_GE(contrast::ratio(palette.color(QPalette::Highlight),
                              palette.color(QPalette::HighlightedText)),
              contrast::kText)
        << variant.name;
    // Placeholder text may be translucent, so it is first blended with the field's background; its
    // bare colour would give a ratio nobody sees.
    EXPECT_GE(contrast::ratio(contrast::over(palette.color(QPalette::PlaceholderText),
                                             palette.color(QPalette::Base)),
                              palette.color(QPalette::Base)),
              contrast::kText)
        << variant.name;
  }
}

// A symbol on a selected row takes the selected text's colour: a folder in the accent's own
// hue would vanish on the selection.
TEST_F(AppLookTest, SelectedSymbolsTakeTheSelectedTextColour) {
  for (const Variant& variant : variants()) {
    const QPalette palette = appLook::palette(variant.palette);
    // The selected form of an icon is made by the style from the application's palette, so this
    // has to come before the icon is asked for its pixmap.
    QApplication::setPalette(palette);
    QPixmap symbol(16, 16);
    symbol.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixmap is handed to the icon; a pixmap must
      // not be copied while it is being painted on.
      QPainter painter(&symbol);
      painter.fillRect(QRect(2, 2, 12, 12), palette.color(QPalette::Highlight));
    }
    const QImage selected = QIcon(symbol).pixmap(16, 16, QIcon::Selected).toImage();
    // The centre lies inside the painted square, which covers pixels 2 to 13 in both directions.
    // The corner checked next lies outside it and must stay transparent: only the symbol is
    // recoloured, not its surroundings.
    EXPECT_EQ(selected.pixelColor(8, 8).rgb(), palette.color(QPalette::HighlightedText).rgb())
        << variant.name;
    EXPECT_EQ(selected.pixelColor(0, 0).alpha(), 0) << variant.name;
  }
}

}  // namespace
}  // namespace textorra::app
