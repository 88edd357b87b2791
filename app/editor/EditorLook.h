#pragma once

// The editor's icons, colours and font sizes: theme icons with bundled fallbacks, the
// warning orange for light and dark palettes, and the smaller "callout" and "caption" fonts.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>

namespace textorra::app::editor {

enum class EditorIcon {
  newGroup,
  newEntry,
  import,
  undo,
  redo,
  save,
  remove,
  allEntries,
  ungrouped,
  group,
  warning,
  saved,
  saving,
  help,
  emptyState,
};

QIcon editorIcon(EditorIcon icon);

// Orange that stays readable on the palette's window colour.
QColor warningColour(const QPalette& palette);

// The application font one ("callout") or two ("caption") points smaller, never below the
// desktop's small font.
QFont calloutFont(const QFont& base);
QFont captionFont(const QFont& base);
QFont monospaceFont(const QFont& base);

}  // namespace textorra::app::editor
