/*
 * Builds a framed two-column list: flat token buttons on the left, their wrapped meanings on the
 * right. placeholderItems supplies rows and the constructor lays out whichever rows its caller
 * passes, so the two are independent. Each button carries its own copy of a token and passes it to
 * the insert callback when clicked. Column widths are computed once during construction, after
 * fonts and style sheets are set, because the token sizes depend on them.
 */
#include "app/editor/PlaceholderHelp.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/editor/EditorLook.h"
#include "app/shell/AppLook.h"
#include "app/shell/TextStyles.h"

namespace textorra::app::editor {

namespace {

// A token to click or to reach by Tab. A flat button under a style sheet draws no focus of
// its own, so the token rings itself as every other control does.
class TokenButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  // The base class paints first so that the ring lies on top of the button's own drawing.
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (hasFocus()) {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(appLook::focusRing(palette()), 2));
      painter.setBrush(Qt::NoBrush);
      // A pen 2 wide reaches 1 to each side of its path, so the path is inset by 1 to keep the
      // whole ring inside the button.
      painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
  }
};

}  // namespace

const std::vector<PlaceholderItem>& placeholderItems() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<PlaceholderItem> items = {
      {"{{datum}}", "heutiges Datum, z. B. 30.01.2026"},
      {"{{datum+14}}", "Datum in 14 Tagen (auch -1, +30 …)"},
      {"{{datum:yyyy-MM-dd}}", "Datum in eigenem Format"},
      {"{{uhrzeit}}", "aktuelle Uhrzeit, z. B. 10:05"},
      {"{{zwischenablage}}", "zuletzt kopierter Text"},
      {"{{cursor}}", "hier steht der Cursor nach dem Einfügen"},
      {"{{frage:Rechnungsnummer}}", "fragt beim Einfügen nach einer Angabe"},
      {"{{snippet:iban}}", "fügt einen anderen Eintrag ein (seine ID steht unten im Eintrag)"},
  };
  return items;
}

PlaceholderHelp::PlaceholderHelp(std::function<void(const std::string&)> insert,
                                 const std::vector<PlaceholderItem>& items, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("placeholderHelp"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setFixedWidth(520);

  auto* title = new QLabel(QStringLiteral("Platzhalter"), this);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  auto* line = new QLabel(
      QStringLiteral("Klick fügt den Platzhalter am Ende des Werts ein. \\{{ schreibt wörtliche "
                     "Klammern."),
      this);
  line->setTextFormat(Qt::PlainText);
  line->setWordWrap(true);
  line->setFont(calloutFont(line->font()));
  textStyles::setTextColor(*line, textStyles::secondary(palette()));

  std::vector<std::pair<QPushButton*, QLabel*>> rows;
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(8);
  int row = 0;
  for (const PlaceholderItem& item : items) {
    const QString token = QString::fromStdString(item.token);
    auto* button = new TokenButton(token, this);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(monospaceFont(button->font()));
    // Room around the text for the ring the token draws when the keyboard reaches it.
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 4px;"));
    textStyles::setTextColor(*button, palette().color(QPalette::Link));
    const std::string value = item.token;
    // Callback and token are captured by value: the click comes long after the constructor's
    // arguments and the loop's item may be gone.
    connect(button, &QPushButton::clicked, this, [insert, value] { insert(value); });
    auto* meaning = new QLabel(QString::fromStdString(item.meaning), this);
    meaning->setTextFormat(Qt::PlainText);
    meaning->setWordWrap(true);
    textStyles::setTextColor(*meaning, textStyles::secondary(palette()));
    rows.emplace_back(button, meaning);
    grid->addWidget(button, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(meaning, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  // The meanings wrap within the width left beside the widest token (inside the frame and
  // the margins), so each row is as high as its text needs.
  int tokenWidth = 0;
  for (const auto& [button, meaning] : rows) {
    tokenWidth = std::max(tokenWidth, button->sizeHint().width());
  }
  // The 16 and 14 repeat the layout's side margins and the grid's horizontal spacing and must
  // change with them. With a frame width of 1 and a widest token of 200, 520 - 2 - 32 - 14 - 200
  // leaves 272 for the meanings.
  const int besideTokens = width() - 2 * frameWidth() - 2 * 16 - 14 - tokenWidth;
  for (const auto& [button, meaning] : rows) {
    // The floor of 120 keeps the meanings readable, and the width positive, when a token is very
    // wide.
    meaning->setFixedWidth(std::max(120, besideTokens));
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(10);
  layout->addWidget(title);
  layout->addWidget(line);
  layout->addLayout(grid);
}

}  // namespace textorra::app::editor
