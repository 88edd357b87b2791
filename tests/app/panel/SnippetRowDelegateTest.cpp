#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include "app/panel/PanelRows.h"
#include "app/panel/SnippetRowDelegate.h"

namespace textorra::app {
namespace {

struct Row {
  QString title;
  QString detail;
  QString shortcut;  // empty: none
  QString badge;     // empty: none
  bool selected = false;
};

class SnippetRowDelegateTest : public ::testing::Test {
 protected:
  QModelIndex add(const Row& row) {
    auto* item = new QStandardItem(row.title);
    item->setData(row.detail, PanelRows::DetailRole);
    if (!row.shortcut.isEmpty()) {
      item->setData(row.shortcut, PanelRows::ShortcutRole);
    }
    if (!row.badge.isEmpty()) {
      item->setData(row.badge, PanelRows::BadgeRole);
    }
    item->setData(row.selected, PanelRows::SelectedRole);
    model.appendRow(item);
    return item->index();
  }

  static QImage drawn(const SnippetRowDelegate& delegate, const QModelIndex& index, int width,
                      const QFont& font, const QPalette& palette) {
    QImage image(width, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 50);
    option.font = font;
    option.palette = palette;
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
  }

  QStandardItemModel model;
};

// What the delegate keeps from one row must never show in another: every row is drawn as a
// delegate that has drawn nothing before draws it.
TEST_F(SnippetRowDelegateTest, ARowIsDrawnAsAFreshDelegateDrawsIt) {
  const QString longTitle = QStringLiteral("Rechnungsanschrift der Musterfirma GmbH & Co. KG");
  const QString longDetail =
      QStringLiteral("Adressen · Musterfirma GmbH, Hauptstraße 5, 12345 Musterstadt, Deutschland");
  const QModelIndex plain = add({longTitle, longDetail, "Strg+1", "", false});
  const QModelIndex selected = add({longTitle, longDetail, "Strg+1", "", true});
  const QModelIndex badged = add({longTitle, longDetail, "Strg+2", "Tavo 88 %", false});
  const QModelIndex otherBadge = add({longTitle, longDetail, "Strg+2", "Tavo 7 %", false});
  const QModelIndex later = add({"Kurz", "Wert", "", "", false});

  const QFont font = QApplication::font();
  QFont larger = font;
  larger.setPointSizeF(font.pointSizeF() + 4);
  const QPalette palette = QApplication::palette();
  QPalette dark = palette;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(235, 235, 235));

  struct Draw {
    const char* name;
    QModelIndex index;
    int width;
    QFont font;
    QPalette palette;
  };
  const std::vector<Draw> draws = {
      {"unselected, wide", plain, 560, font, palette},
      {"the same row narrower: its texts are cut elsewhere", plain, 300, font, palette},
      {"selected: a bolder title", selected, 300, font, palette},
      {"unselected again", plain, 300, font, palette},
      {"with a badge", badged, 560, font, palette},
      {"with another badge", otherBadge, 560, font, palette},
      {"in a larger font", plain, 560, larger, palette},
      {"in dark colours", selected, 560, font, dark},
      {"in light colours again", selected, 560, font, palette},
      {"a row without number", later, 560, font, palette},
  };
  const SnippetRowDelegate warm;
  for (const Draw& draw : draws) {
    SCOPED_TRACE(draw.name);
    const SnippetRowDelegate fresh;
    const QImage expected = drawn(fresh, draw.index, draw.width, draw.font, draw.palette);
    EXPECT_TRUE(drawn(warm, draw.index, draw.width, draw.font, draw.palette) == expected);
  }
}

}  // namespace
}  // namespace textorra::app
