/*
 * Supplies the two palettes the scenes are painted in. The light one is whatever the application's
 * current style reports, while the dark one is built role by role from fixed colours and so does
 * not depend on that style.
 */
#include "tests/screenshots/Palettes.h"

#include <QApplication>
#include <QStyle>

namespace textorra::app::screenshots {

// Needs a QApplication, since the style belongs to it.
QPalette lightPalette() {
  return QApplication::style()->standardPalette();
}

QPalette darkPalette() {
  QPalette palette;
  const QColor window(45, 45, 48);
  const QColor text(230, 230, 230);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, QColor(30, 30, 32));
  palette.setColor(QPalette::AlternateBase, QColor(40, 40, 43));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(60, 60, 64));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Light, QColor(80, 80, 84));
  palette.setColor(QPalette::Midlight, QColor(70, 70, 74));
  palette.setColor(QPalette::Mid, QColor(85, 85, 90));
  palette.setColor(QPalette::Dark, QColor(25, 25, 27));
  palette.setColor(QPalette::Shadow, QColor(10, 10, 10));
  palette.setColor(QPalette::Highlight, QColor(110, 85, 200));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 155));
  palette.setColor(QPalette::Link, QColor(169, 139, 255));
  // Setting a role without a group writes it for all groups, the disabled one included. These
  // greyed texts therefore have to come after the calls above, which would otherwise overwrite
  // them.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(120, 120, 125));
  }
  return palette;
}

}  // namespace textorra::app::screenshots
