/*
 * Draws the found entries as a list with tick boxes and passes changed ticks on. The rows keep no
 * copy: candidates and ticks are read from the sheet model they refer to. The view asks the
 * delegate for a row's height and picture, and the delegate asks the rows through the extra roles.
 * A click or key goes the other way, from editorEvent through setData into the sheet model, after
 * which the rows signal the change. The heights in sizeHint and the lines drawn in paint rest on
 * the same constants and have to be changed together.
 */
#include "app/editor/ImportCandidateList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <optional>

#include "app/editor/EditorLook.h"
#include "app/shell/Brand.h"
#include "app/shell/QtText.h"
#include "app/shell/TextStyles.h"

namespace textorra::app::editor {

namespace {

constexpr int verticalPadding = 5;
constexpr int lineSpacing = 3;
constexpr int markSpacing = 6;
constexpr int checkSpacing = 8;
constexpr int checkSize = 16;
constexpr int leftInset = 12;
constexpr int kRowsPerLayoutBatch = 2000;

QFont titleFont(const QFont& base) {
  QFont font = base;
  font.setWeight(QFont::Medium);
  return font;
}

QFont markFont(const QFont& base) {
  QFont font = captionFont(base);
  font.setWeight(QFont::Medium);
  return font;
}

// The small outlined label of a row's marks: the text in the colour, a capsule outline in
// the colour at half opacity.
int markWidth(const QString& text, const QFont& font) {
  // Leaves 6 pixels on either side of the centred text, room for the round ends.
  return QFontMetrics(font).horizontalAdvance(text) + 12;
}

void paintMark(QPainter& painter, const QRect& rect, const QString& text, const QColor& colour,
               const QFont& font) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards, so that the one-pixel line runs through pixel centres and stays sharp.
  // Half the height as radius turns the ends into half circles.
  const QRectF outline = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath capsule;
  capsule.addRoundedRect(outline, outline.height() / 2, outline.height() / 2);
  painter.setPen(QPen(textStyles::withOpacity(colour, 0.5), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(capsule);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(rect, Qt::AlignCenter, text);
  painter.restore();
}

// A rounded box: outlined in the secondary colour when off, filled with the brand colour
// and a check mark when on.
void paintCheck(QPainter& painter, const QRect& rect, bool on, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor brand = colors::brand(palette);
  if (on) {
    painter.setPen(QPen(brand, 1));
    painter.setBrush(brand);
  } else {
    painter.setPen(QPen(textStyles::secondary(palette), 1));
    painter.setBrush(palette.color(QPalette::Base));
  }
  painter.drawRoundedRect(box, 3.5, 3.5);
  if (on) {
    // The dark palette's brand colour is light: a dark mark reads on it, white does not.
    painter.setPen(QPen(brand.lightness() > 160 ? QColor(20, 20, 20) : QColor(Qt::white), 2,
                        Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath mark;
    // The points are fractions of the box, so the mark scales with it: a 16-pixel rect gives a box
    // 15 wide, and the stroke starts 3.6 from its left and 7.8 from its top.
    mark.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    mark.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
    mark.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.3);
    painter.drawPath(mark);
  }
  painter.restore();
}

// Paints a row and handles its input directly, so that no widget is needed per row. It keeps no
// tick state; only the measured heights are stored.
class CandidateRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // With the text and the check indicator taken out, the style draws only what lies behind the
    // content. checkState stays filled and is read below.
    item.text.clear();
    // The tick box is drawn here: the style's own is hard to see on a dark list.
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle* style = option.widget ? option.widget->style() : nullptr;
    if (!style) {
      return;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);
    // Centred on the title line, not on the row: with a title 20 high the box starts 5 + 2 = 7
    // pixels below the row's top.
    const QRect check(option.rect.left() + leftInset,
                      option.rect.top() + verticalPadding +
                          (QFontMetrics(titleFont(option.font)).height() - checkSize) / 2,
                      checkSize, checkSize);
    paintCheck(*painter, check, item.checkState == Qt::Checked, option.palette);
    // QRect::right() is the last pixel inside. For a row from 0 and 300 wide, the box ends at 27,
    // the text starts at 35 and is 258 wide, which keeps 7 pixels free on the right.
    const QRect area(check.right() + checkSpacing, option.rect.top() + verticalPadding,
                     option.rect.right() - check.right() - checkSpacing - 6,
                     option.rect.height() - 2 * verticalPadding);

    const QFont title = titleFont(option.font);
    const QFont caption = captionFont(option.font);
    const QFont mark = markFont(option.font);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics captionMetrics(caption);
    const QPalette& palette = option.palette;

    QList<std::pair<QString, QColor>> marks;
    if (index.data(ImportCandidateRows::duplicateRole).toBool()) {
      marks.append({QStringLiteral("schon vorhanden"), textStyles::secondary(palette)});
    }
    if (index.data(ImportCandidateRows::macrosRole).toBool()) {
      marks.append({QStringLiteral("Makros prüfen"), warningColour(palette)});
    }
    // The marks are measured before the title is cut, so that the title gives way and the marks
    // stay whole: in a width of 258, marks taking 182 leave 76 for the title. A row narrower than
    // its marks gives the title 0, not a negative width.
    int marksWidth = 0;
    for (const auto& [text, colour] : marks) {
      marksWidth += markSpacing + markWidth(text, mark);
    }

    painter->save();
    const QRect titleRect(area.left(), area.top(), area.width(), titleMetrics.height());
    const QString titleText = titleMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                      std::max(0, area.width() - marksWidth));
    painter->setFont(title);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, titleText);
    int x = area.left() + titleMetrics.horizontalAdvance(titleText);
    const int markHeight = QFontMetrics(mark).height() + 2;
    for (const auto& [text, colour] : marks) {
      x += markSpacing;
      const QRect rect(x, titleRect.center().y() - markHeight / 2 + 1, markWidth(text, mark),
                       markHeight);
      paintMark(*painter, rect, text, colour, mark);
      // One past the mark's last pixel, since right() still belongs to it.
      x = rect.right() + 1;
    }

    painter->setFont(caption);
    painter->setPen(textStyles::secondary(palette));
    const QRect valueRect(area.left(), titleRect.bottom() + 1 + lineSpacing, area.width(),
                          captionMetrics.height());
    painter->drawText(
        valueRect, Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(index.data(ImportCandidateRows::valueRole).toString(),
                                  Qt::ElideRight, area.width()));
    // This line needs the extra height that sizeHint grants for hasAbbreviationRole. The two roles
    // have to agree, or the line falls outside its row or leaves a gap.
    const QString abbreviation = index.data(ImportCandidateRows::abbreviationRole).toString();
    if (!abbreviation.isEmpty()) {
      painter->setPen(textStyles::tertiary(palette));
      const QRect abbreviationRect(area.left(), valueRect.bottom() + 1 + lineSpacing, area.width(),
                                   captionMetrics.height());
      painter->drawText(abbreviationRect, Qt::AlignLeft | Qt::AlignVCenter,
                        captionMetrics.elidedText(abbreviation, Qt::ElideRight, area.width()));
    }
    painter->restore();
  }

  // Asked for every row when the list is laid out: the heights are measured once for the
  // list's font, and a row only says whether it shows the abbreviation line.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // With a title 20 high and captions 16 high, a caption line takes 19, the short row 20 + 19 +
    // 10 = 49 and the long one 68. The members are mutable because sizeHint is const.
    if (!measuredFont_ || *measuredFont_ != option.font) {
      const int caption = QFontMetrics(captionFont(option.font)).height() + lineSpacing;
      shortRow_ = QFontMetrics(titleFont(option.font)).height() + caption + 2 * verticalPadding;
      longRow_ = shortRow_ + caption;
      measuredFont_ = option.font;
    }
    // The width is a fixed hint, so no text has to be measured, and the role only looks at whether
    // there are tags and builds no string.
    return {300,
            index.data(ImportCandidateRows::hasAbbreviationRole).toBool() ? longRow_ : shortRow_};
  }

  // The whole row is the tick box's label: a click anywhere on it, or the space bar,
  // switches the tick.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (!(index.flags() & Qt::ItemIsUserCheckable)) {
      return false;
    }
    switch (event->type()) {
      // A press is claimed but changes nothing; the tick switches on release, and only if the
      // pointer is still on the row.
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton &&
               option.rect.contains(mouse->position().toPoint());
      }
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !option.rect.contains(mouse->position().toPoint())) {
          return false;
        }
        break;
      }
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) {
          return false;
        }
        break;
      }
      default:
        return false;
    }
    // The state is read from the model at this moment, and a false from setData is handed on when
    // the change is refused.
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }

 private:
  mutable std::optional<QFont> measuredFont_;
  mutable int shortRow_ = 0;
  mutable int longRow_ = 0;
};

}  // namespace

ImportCandidateRows::ImportCandidateRows(ImportSheetModel& sheet, QObject* parent)
    : QAbstractListModel(parent), sheet_(sheet) {}

int ImportCandidateRows::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(sheet_.request().candidates.size());
}

QVariant ImportCandidateRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const auto row = static_cast<std::size_t>(index.row());
  const ImportCandidate& candidate = sheet_.request().candidates[row];
  switch (role) {
    case Qt::DisplayRole:
      return toQString(candidate.title);
    case Qt::CheckStateRole:
      return sheet_.isTicked(row) ? Qt::Checked : Qt::Unchecked;
    // A screen reader cannot read what the delegate paints, so the same facts are put into words
    // here, in the order they are drawn: „schon vorhanden, Makros prüfen“, then the value, then
    // the abbreviation.
    case Qt::AccessibleDescriptionRole: {
      QStringList parts;
      if (sheet_.isDuplicate(row)) {
        parts << QStringLiteral("schon vorhanden");
      }
      if (candidate.hasUntranslatedMacros) {
        parts << QStringLiteral("Makros prüfen");
      }
      parts << toQString(valuePreview(candidate));
      if (const auto line = abbreviationLine(candidate)) {
        parts << toQString(*line);
      }
      return parts.join(QStringLiteral(", "));
    }
    case valueRole:
      return toQString(valuePreview(candidate));
    case abbreviationRole:
      return toQString(abbreviationLine(candidate).value_or(""));
    case hasAbbreviationRole:
      return !candidate.tags.empty();
    case duplicateRole:
      return sheet_.isDuplicate(row);
    case macrosRole:
      return candidate.hasUntranslatedMacros;
    default:
      return {};
  }
}

bool ImportCandidateRows::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Ticks are the one thing that can be changed here; other roles are refused before the sheet
  // model is touched.
  if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= rowCount()) {
    return false;
  }
  sheet_.setTicked(static_cast<std::size_t>(index.row()),
                   value.value<Qt::CheckState>() == Qt::Checked);
  // dataChanged has the view repaint the row, ticksChanged serves listeners that care about the
  // ticks as a whole. Both go out once the sheet model has been told, even if the tick was the
  // same before.
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  Q_EMIT ticksChanged();
  return true;
}

Qt::ItemFlags ImportCandidateRows::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  // Without ItemIsUserCheckable the delegate's editorEvent would turn away clicks and keys.
  // ItemIsSelectable is left out, as a row is ticked and not selected.
  return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

void ImportCandidateRows::refreshMarks() {
  if (rowCount() > 0) {
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {duplicateRole});
  }
}

ImportCandidateList::ImportCandidateList(ImportCandidateRows& rows, QWidget* parent)
    : QListView(parent) {
  setObjectName(QStringLiteral("importCandidates"));
  setModel(&rows);
  // A view does not take ownership of its delegate; the list deletes it as its parent.
  setItemDelegate(new CandidateRowDelegate(this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setFrameShape(QFrame::NoFrame);
  // A file may bring a million rows: they are laid out a batch at a time between events,
  // so that the sheet shows its first rows at once and the program stays responsive.
  setLayoutMode(QListView::Batched);
  setBatchSize(kRowsPerLayoutBatch);
  setAccessibleName(QStringLiteral("Gefundene Einträge"));
  if (rows.rowCount() > 0) {
    // Gives the space bar a row to act on before anything was clicked.
    setCurrentIndex(rows.index(0));
  }
}

}  // namespace textorra::app::editor
