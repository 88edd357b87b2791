/*
 * Supplies the editor's icons, its warning colour and its fonts. An icon request is mapped to a
 * pair of names, one looked up in the desktop's icon theme and one in the resources linked into
 * the program. The colour and the fonts are worked out from the palette or font passed in, so
 * callers have to ask again after either changes.
 */
#include "app/editor/EditorLook.h"

#include <QFontDatabase>
#include <QWidget>

#include "app/shell/TextStyles.h"

// Resources of a static library are registered by hand, outside any namespace.
static void registerEditorResources() {
  Q_INIT_RESOURCE(editor_icons);
}

namespace textorra::app::editor {

namespace {

struct IconNames {
  const char* theme;
  const char* fallback;
};

IconNames namesFor(EditorIcon icon) {
  switch (icon) {
    case EditorIcon::newGroup:
      return {"folder-new", "editor-folder-new"};
    case EditorIcon::newEntry:
      return {"list-add", "editor-list-add"};
    case EditorIcon::import:
      return {"document-import", "editor-document-import"};
    case EditorIcon::undo:
      return {"edit-undo", "editor-edit-undo"};
    case EditorIcon::redo:
      return {"edit-redo", "editor-edit-redo"};
    case EditorIcon::save:
      return {"document-save", "editor-document-save"};
    case EditorIcon::remove:
      return {"edit-delete", "editor-edit-delete"};
    case EditorIcon::allEntries:
      return {"mail-folder-inbox", "editor-all-entries"};
    case EditorIcon::ungrouped:
      return {"folder-open", "editor-ungrouped"};
    case EditorIcon::group:
      return {"folder", "editor-folder"};
    case EditorIcon::warning:
      return {"dialog-warning", "editor-dialog-warning"};
    case EditorIcon::saved:
      return {"emblem-ok-symbolic", "editor-saved"};
    case EditorIcon::saving:
      return {"appointment-soon", "editor-saving"};
    case EditorIcon::help:
      return {"help-contents", "editor-help"};
    case EditorIcon::emptyState:
      return {"document-new", "editor-document-new"};
  }
  // The switch has no default, so compilers can warn about an enumerator left out; only a value
  // outside the enumeration gets here.
  return {"", "editor-help"};
}

double lightness(const QColor& colour) {
  return colour.toHsl().lightnessF();
}

}  // namespace

QIcon editorIcon(EditorIcon icon) {
  // A static local is initialised once, on the first call, so the resources are registered before
  // a path below ":/editor/icons/" is first used.
  static const bool registered = (registerEditorResources(), true);
  (void)registered;
  const IconNames names = namesFor(icon);
  const QIcon fallback(QStringLiteral(":/editor/icons/%1.svg").arg(QLatin1String(names.fallback)));
  return QIcon::fromTheme(QLatin1String(names.theme), fallback);
}

// Picks by the window colour's HSL lightness, from 0 to 1: a #202020 window has about 0.13 and
// starts from the bright orange, a white one has 1.0 and starts from the dark one.
QColor warningColour(const QPalette& palette) {
  return textStyles::legible(lightness(palette.color(QPalette::Window)) < 0.5
                                 ? QColor(0xff, 0xa2, 0x3a)
                                 : QColor(0xb3, 0x56, 0x00),
                             palette);
}

QFont calloutFont(const QFont& base) {
  return textStyles::callout(base);
}
QFont captionFont(const QFont& base) {
  return textStyles::caption(base);
}

QFont monospaceFont(const QFont& base) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A font sized in pixels reports a point size of -1, which setPointSizeF does not accept; the
  // fixed font then keeps its own size.
  if (base.pointSizeF() > 0) {
    font.setPointSizeF(base.pointSizeF());
  }
  return font;
}

}  // namespace textorra::app::editor
