/*
 * Compares the German text made for a key sequence with a table of expected names, covering
 * modifiers, named keys, a two-step sequence and the empty one.
 */
#include <QKeySequence>
#include <string>

#include <gtest/gtest.h>

#include "app/shell/KeyNames.h"

namespace textorra::app {
namespace {

TEST(KeyNamesTest, KeysAndModifiersHaveGermanNamesInTheDesktopsOrder) {
  struct Case {
    QKeySequence keys;
    std::string text;
  };
  // Modifiers come out as Strg, Alt, Umschalt, Super, whatever order the sequence was written in.
  // The steps of a longer sequence are joined by a comma and a space, and an empty sequence gives
  // an empty text.
  const Case cases[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_E), "Strg+E"},
      {QKeySequence(Qt::CTRL | Qt::Key_Comma), "Strg+,"},
      {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), "Strg+Umschalt+Z"},
      {QKeySequence(Qt::META | Qt::SHIFT | Qt::ALT | Qt::CTRL | Qt::Key_V),
       "Strg+Alt+Umschalt+Super+V"},
      {QKeySequence(Qt::CTRL | Qt::Key_Space), "Strg+Leertaste"},
      {QKeySequence(Qt::CTRL | Qt::Key_Return), "Strg+Eingabetaste"},
      {QKeySequence(Qt::Key_Backspace), "Rücktaste"},
      {QKeySequence(Qt::Key_Delete), "Entf"},
      {QKeySequence(Qt::Key_Home), "Pos1"},
      {QKeySequence(Qt::Key_End), "Ende"},
      {QKeySequence(Qt::Key_PageUp), "Bild auf"},
      {QKeySequence(Qt::Key_PageDown), "Bild ab"},
      {QKeySequence(Qt::Key_Escape), "Esc"},
      {QKeySequence(Qt::ALT | Qt::Key_F4), "Alt+F4"},
      {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_D), "Strg+K, Strg+D"},
      {QKeySequence(), ""},
  };
  for (const Case& c : cases) {
    // Names the failing row by Qt's own text for the keys.
    SCOPED_TRACE(c.keys.toString().toStdString());
    EXPECT_EQ(keyText(c.keys), c.text);
  }
}

}  // namespace
}  // namespace textorra::app
