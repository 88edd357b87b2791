/*
 * Builds the editor's right-hand form for one entry and keeps it in step with the model. Signals
 * from the bridge lead to refresh(), which picks the form or the empty page by the selection and
 * lets fillForm() copy the entry into the fields. Edits go the other way through updateEntry(),
 * which changes the entry named by id_ and follows it when its id changes. Two pieces of state
 * hold this together: filling_ keeps programmatic changes of the text areas from being written
 * back, and revealedID_ names the one protected entry whose value may be shown in clear.
 */
#include "app/editor/DetailColumn.h"

#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/editor/EditorLook.h"
#include "app/editor/ModelBridge.h"
#include "app/editor/PlaceholderHelp.h"
#include "app/editor/SaveViews.h"
#include "app/editor/ValueFieldContent.h"
#include "app/shell/QtText.h"
#include "app/shell/TextStyles.h"
#include "app/shell/ValuePreview.h"

namespace textorra::app::editor {

namespace {

// Added on each side of a protection segment's text.
constexpr int kSegmentRingRoom = 4;

constexpr char protectionReadFailure[] =
    "Der Wert ließ sich nicht aus dem Schlüsselbund lesen. Der Eintrag bleibt im Schlüsselbund, "
    "bis das Lesen gelingt.";

// The window's undo and redo shortcuts reach the model even while a field has the
// keyboard, instead of the field's own undo.
class ModelUndoKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Qt first offers a shortcut key to the focused field as ShortcutOverride, and a field that
  // accepts it handles the key itself. Swallowing the event while leaving it ignored keeps the
  // field out, so the key goes on to the window's shortcut. Ctrl+Shift+Z is tested separately, in
  // case the platform does not list it as a redo key.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
          (key->key() == Qt::Key_Z &&
           key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))) {
        event->ignore();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// The counterpart of keywordsFromText(): text joined here is split back into the same list, as
// long as no tag is blank, contains a comma or begins or ends with blanks.
QString joinedKeywords(const std::vector<std::string>& tags) {
  QStringList parts;
  for (const std::string& tag : tags) {
    parts.append(toQString(tag));
  }
  return parts.join(QStringLiteral(", "));
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Plain text, so that angle brackets in the text are shown instead of being taken for markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(captionFont(label->font()));
  textStyles::makeSecondary(*label);
  return label;
}

QFrame* section(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

}  // namespace

// The switch has no default, so a compiler can warn when a level is added without a text; the
// empty result after it is reached only by a value outside the enumeration.
std::string protectionExplanation(ProtectionLevel level) {
  switch (level) {
    case ProtectionLevel::normal:
      return "Wert steht lesbar in snippets.json und im Popup.";
    case ProtectionLevel::masked:
      return "Im Popup und hier nur als •••• mit den letzten Zeichen; Zwischenablage-Manager "
             "speichern ihn nicht.";
    case ProtectionLevel::keychain:
      return "Wie „Maskiert“, zusätzlich liegt der Wert verschlüsselt im Schlüsselbund statt in "
             "snippets.json.";
  }
  return {};
}

// Splits at commas, trims spaces and tabs and drops empty pieces; order and duplicates stay. For "
// steuer, ,finanzamt," the pieces are " steuer", " ", "finanzamt" and "", which gives "steuer" and
// "finanzamt".
std::vector<std::string> keywordsFromText(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  // The bound includes text.size(), so the piece after a final comma is still visited, as an empty
  // one. With no further comma, end becomes text.size(), and start = end + 1 then ends the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    std::string_view piece(text.data() + start, end - start);
    const std::size_t first = piece.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
      piece = piece.substr(first, piece.find_last_not_of(" \t") - first + 1);
      result.emplace_back(piece);
    }
    start = end + 1;
  }
  return result;
}

DetailColumn::DetailColumn(ModelBridge& bridge, DesktopFiles& files, QWidget* parent)
    : QWidget(parent), model_(bridge.model()) {
  setObjectName(QStringLiteral("detailColumn"));
  stack_ = new QStackedWidget(this);
  // The order of the two addWidget calls matters: refresh() switches by index, 0 for the empty
  // page and 1 for the form.
  stack_->addWidget(buildEmptyState());
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(buildForm());
  stack_->addWidget(scroll);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new SaveBanner(bridge, files, this));
  layout->addWidget(stack_, 1);

  // Both signals may arrive for one change. That does no harm, because refresh() takes nothing
  // from the signal and reads the current state from the model. The direct call below gives the
  // column its first content.
  connect(&bridge, &ModelBridge::documentChanged, this, &DetailColumn::refresh);
  connect(&bridge, &ModelBridge::selectionChanged, this, &DetailColumn::refresh);
  refresh();
}

QWidget* DetailColumn::buildEmptyState() {
  auto* empty = new QWidget(this);
  auto* icon = new QLabel(empty);
  icon->setPixmap(editorIcon(EditorIcon::emptyState).pixmap(48, 48));
  icon->setAlignment(Qt::AlignCenter);
  // Left without text here: refresh() sets it, since it depends on how many entries are selected.
  emptyTitle_ = new QLabel(empty);
  emptyTitle_->setObjectName(QStringLiteral("emptyStateTitle"));
  QFont big = emptyTitle_->font();
  big.setPointSizeF(big.pointSizeF() + 4);
  big.setBold(true);
  emptyTitle_->setFont(big);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  auto* description =
      new QLabel(QStringLiteral("Mit „+“ legst du einen neuen Eintrag an. Einträge lassen sich "
                                "auf eine Gruppe ziehen."),
                 empty);
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignCenter);
  textStyles::setTextColor(*description, textStyles::secondary(palette()));
  auto* layout = new QVBoxLayout(empty);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->addStretch(1);
  layout->addWidget(icon);
  layout->addWidget(emptyTitle_);
  layout->addWidget(description);
  layout->addStretch(1);
  return empty;
}

QWidget* DetailColumn::buildForm() {
  auto* form = new QWidget(this);
  // One filter serves the title, value, keyword and hint fields. As a child of the form it lives
  // as long as they do.
  auto* undoKeys = new ModelUndoKeys(form);
  // Qt's default Tab order follows the order in which widgets are created, so the sections are
  // built from top to bottom, as they are laid out below.
  QFrame* titleSection = buildTitleSection(form, undoKeys);
  QFrame* valueSection = buildValueSection(form, undoKeys);
  QGroupBox* searchSection = buildSearchSection(form, undoKeys);
  // Warnings of the entry.
  issues_ = section(form);
  issues_->setObjectName(QStringLiteral("entryIssues"));
  issuesLayout_ = new QVBoxLayout(issues_);
  QFrame* idSection = buildIdSection(form);

  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(14);
  layout->addWidget(titleSection);
  layout->addWidget(valueSection);
  layout->addWidget(searchSection);
  layout->addWidget(issues_);
  layout->addWidget(idSection);
  layout->addStretch(1);
  return form;
}

QFrame* DetailColumn::buildTitleSection(QWidget* form, QObject* undoKeys) {
  QFrame* titleFrame = section(form);
  title_ = new QLineEdit(titleFrame);
  title_->setObjectName(QStringLiteral("titleField"));
  title_->setPlaceholderText(QStringLiteral("z. B. Steuernummer"));
  title_->installEventFilter(undoKeys);
  group_ = new QComboBox(titleFrame);
  group_->setObjectName(QStringLiteral("groupField"));
  // Said at the field itself: an entry without a title is kept back from the file.
  titleMissing_ = new QLabel(QStringLiteral("Titel fehlt – ohne Titel wird der Eintrag nicht "
                                            "gespeichert"),
                             titleFrame);
  titleMissing_->setObjectName(QStringLiteral("titleMissing"));
  titleMissing_->setWordWrap(true);
  titleMissing_->setFont(captionFont(titleMissing_->font()));
  textStyles::setTextColor(*titleMissing_, warningColour(palette()));
  titleMissing_->hide();
  auto* titleLayout = new QFormLayout(titleFrame);
  titleLayout->addRow(QStringLiteral("Titel"), title_);
  titleLayout->addRow(QString(), titleMissing_);
  titleLayout->addRow(QStringLiteral("Gruppe"), group_);
  // textEdited reports only typing by the user, not setText(), so this handler needs no filling_
  // check, unlike the text areas further down.
  connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
    updateEntry([&](Snippet& snippet) { snippet.title = text.toStdString(); });
  });
  // activated fires only on a choice by the user, so refilling the list in fillForm() does not
  // change the entry's group. The "Ohne Gruppe" item carries an empty id, which is stored as no
  // group at all.
  connect(group_, &QComboBox::activated, this, [this](int index) {
    const QString id = group_->itemData(index).toString();
    std::optional<std::string> group;
    if (!id.isEmpty()) {
      group = id.toStdString();
    }
    updateEntry([&](Snippet& snippet) { snippet.group = group; });
  });
  return titleFrame;
}

QFrame* DetailColumn::buildValueSection(QWidget* form, QObject* undoKeys) {
  QFrame* valueFrame = section(form);
  auto* valueHeader = new QHBoxLayout;
  valueHeader->addWidget(new QLabel(QStringLiteral("Wert"), valueFrame));
  valueHeader->addStretch(1);
  helpButton_ = new QToolButton(valueFrame);
  helpButton_->setObjectName(QStringLiteral("placeholderButton"));
  helpButton_->setText(QStringLiteral("Platzhalter"));
  helpButton_->setIcon(editorIcon(EditorIcon::help));
  helpButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  helpButton_->setAutoRaise(true);
  helpButton_->setToolTip(
      QStringLiteral("Platzhalter für Datum, Cursor, Fragen und andere Einträge"));
  valueHeader->addWidget(helpButton_);
  connect(helpButton_, &QToolButton::clicked, this, &DetailColumn::togglePlaceholderHelp);

  valueStack_ = new QWidget(valueFrame);
  value_ = new QPlainTextEdit(valueStack_);
  value_->setObjectName(QStringLiteral("valueField"));
  // The "Wert" label above is no buddy: a screen reader needs the name on the field.
  value_->setAccessibleName(QStringLiteral("Wert"));
  // Tab goes on to the protection, as in every other field: the form works by keyboard alone.
  value_->setTabChangesFocus(true);
  value_->setFont(monospaceFont(value_->font()));
  // As high as its text, between five and fourteen lines, never under 90.
  const auto fitValue = [this] {
    // A plain text document gives its height in lines, not pixels. One spare line is added before
    // clamping: 2 lines give 3, raised to 5; 8 give 9; 20 give 21, cut to 14, and the field
    // scrolls from there.
    const int lines = std::clamp(static_cast<int>(value_->document()->size().height()) + 1, 5, 14);
    const int frame =
        2 * value_->frameWidth() + static_cast<int>(value_->document()->documentMargin() * 2);
    value_->setFixedHeight(std::max(90, lines * value_->fontMetrics().lineSpacing() + frame));
  };
  connect(value_->document(), &QTextDocument::contentsChanged, this, fitValue);
  fitValue();
  // The field keeps no history of its own; undo and redo belong to the model, which the event
  // filter lets the shortcuts reach.
  value_->setUndoRedoEnabled(false);
  value_->installEventFilter(undoKeys);
  // textChanged also fires when the program changes the text. Without the filling_ check, clearing
  // the field to hide a protected value would write an empty value into the entry.
  connect(value_, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) {
      const std::string text = value_->toPlainText().toStdString();
      updateEntry([&](Snippet& snippet) { snippet.value = text; });
    }
  });
  hiddenRow_ = new QWidget(valueStack_);
  QWidget* hiddenRow = hiddenRow_;
  hiddenRow->setMinimumHeight(44);
  maskedValue_ = new QLabel(hiddenRow);
  maskedValue_->setObjectName(QStringLiteral("maskedValue"));
  maskedValue_->setFont(monospaceFont(maskedValue_->font()));
  textStyles::setTextColor(*maskedValue_, textStyles::secondary(palette()));
  reveal_ = new QPushButton(QStringLiteral("Anzeigen"), hiddenRow);
  QPushButton* reveal = reveal_;
  reveal->setObjectName(QStringLiteral("revealButton"));
  // id_ stays the same, so the refresh() that follows does not see a new entry and keeps the mark
  // set here; isHidden() then turns false and the value appears.
  connect(reveal, &QPushButton::clicked, this, [this] {
    revealedID_ = id_;
    refresh();
  });
  auto* hiddenLayout = new QHBoxLayout(hiddenRow);
  hiddenLayout->setContentsMargins(0, 0, 0, 0);
  hiddenLayout->addWidget(maskedValue_);
  hiddenLayout->addStretch(1);
  hiddenLayout->addWidget(reveal);
  auto* valueLayout = new QVBoxLayout(valueStack_);
  valueLayout->setContentsMargins(0, 0, 0, 0);
  valueLayout->addWidget(value_);
  valueNote_ = new QLabel(valueStack_);
  valueNote_->setObjectName(QStringLiteral("valueNote"));
  valueNote_->setWordWrap(true);
  textStyles::setTextColor(*valueNote_, textStyles::secondary(palette()));
  valueNote_->hide();
  valueLayout->addWidget(valueNote_);
  valueLayout->addWidget(hiddenRow);

  // Must run before the rows are added below, because it also creates explanation_ and
  // protectionError_.
  QLayout* protectionRow = buildProtectionRow(valueFrame);
  auto* valueFrameLayout = new QFormLayout(valueFrame);
  valueFrameLayout->addRow(valueHeader);
  valueFrameLayout->addRow(valueStack_);
  valueFrameLayout->addRow(QStringLiteral("Schutz"), protectionRow);
  valueFrameLayout->addRow(explanation_);
  valueFrameLayout->addRow(protectionError_);
  return valueFrame;
}

QLayout* DetailColumn::buildProtectionRow(QWidget* parent) {
  // Buttons of their own, not a button group: a group keeps only its checked button in the
  // Tab chain, so Tab would pass "Maskiert" and "Im Schlüsselbund" by, and the Space meant
  // for them would land in the next field.
  auto* protectionRow = new QHBoxLayout;
  protectionRow->setSpacing(0);
  const std::pair<ProtectionLevel, const char*> levels[] = {
      {ProtectionLevel::normal, "Normal"},
      {ProtectionLevel::masked, "Maskiert"},
      {ProtectionLevel::keychain, "Im Schlüsselbund"}};
  for (const auto& [level, label] : levels) {
    auto* button = new QPushButton(QString::fromUtf8(label), parent);
    // Each button toggles on its own, and nothing in Qt keeps just one of them checked. fillForm()
    // does that by setting all of them from the entry's level, which is why every click has to end
    // there.
    button->setCheckable(true);
    button->setObjectName(
        QStringLiteral("protection-%1").arg(QLatin1String(rawValue(level).data())));
    connect(button, &QPushButton::clicked, this,
            [this, level = level] { chooseProtection(level); });
    // Room inside the chosen segment's fill for the focus ring beside the text, which the
    // desktop style's margin alone leaves touching it.
    button->setMinimumWidth(button->sizeHint().width() + 2 * kSegmentRingRoom);
    // Kept together with its level so that fillForm() can find the chosen segment without relying
    // on the button's text or position.
    protection_.emplace_back(button, level);
    protectionRow->addWidget(button);
  }
  protectionRow->addStretch(1);
  explanation_ = captionLabel({}, parent);
  explanation_->setObjectName(QStringLiteral("protectionExplanation"));
  protectionError_ = new QLabel(parent);
  protectionError_->setObjectName(QStringLiteral("protectionError"));
  protectionError_->setWordWrap(true);
  protectionError_->setFont(captionFont(protectionError_->font()));
  textStyles::setTextColor(*protectionError_, warningColour(palette()));
  return protectionRow;
}

QGroupBox* DetailColumn::buildSearchSection(QWidget* form, QObject* undoKeys) {
  auto* searchBox = new QGroupBox(QStringLiteral("Für Suche und Tavo"), form);
  keywords_ = new QLineEdit(searchBox);
  keywords_->setObjectName(QStringLiteral("keywordsField"));
  keywords_->setPlaceholderText(QStringLiteral("z. B. steuer, finanzamt"));
  keywords_->setAccessibleName(QStringLiteral("Stichworte"));
  keywords_->installEventFilter(undoKeys);
  // The whole list is replaced on each keystroke, so a half-typed word is already stored as a
  // keyword and grows with the typing.
  connect(keywords_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const std::vector<std::string> tags = keywordsFromText(text.toStdString());
    updateEntry([&](Snippet& snippet) { snippet.tags = tags; });
  });
  hint_ = new QPlainTextEdit(searchBox);
  hint_->setObjectName(QStringLiteral("hintField"));
  hint_->setPlaceholderText(QStringLiteral("Ein Satz, der den Eintrag von ähnlichen abgrenzt"));
  hint_->setAccessibleName(QStringLiteral("Hinweis für Tavo"));
  hint_->setUndoRedoEnabled(false);
  hint_->setTabChangesFocus(true);
  hint_->installEventFilter(undoKeys);
  const auto fitHint = [this] {
    // Between two and four lines and, unlike the value field, without a spare line: an empty hint
    // gets 2, a hint of 3 lines gets 3, one of 6 gets 4 and scrolls.
    const int lines = std::clamp(static_cast<int>(hint_->document()->size().height()), 2, 4);
    const int frame =
        2 * hint_->frameWidth() + static_cast<int>(hint_->document()->documentMargin() * 2);
    hint_->setFixedHeight(lines * hint_->fontMetrics().lineSpacing() + frame);
  };
  connect(hint_->document(), &QTextDocument::contentsChanged, this, fitHint);
  fitHint();
  connect(hint_, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_) {
      return;
    }
    const std::string text = hint_->toPlainText().toStdString();
    updateEntry([&](Snippet& snippet) {
      // An emptied field is stored as no hint. fillForm() reads a missing hint as empty text, so
      // the two compare equal and the field is not rewritten.
      snippet.hint = text.empty() ? std::nullopt : std::optional<std::string>(text);
    });
  });
  auto* searchLayout = new QVBoxLayout(searchBox);
  searchLayout->setSpacing(6);
  searchLayout->addWidget(new QLabel(QStringLiteral("Stichworte"), searchBox));
  searchLayout->addWidget(keywords_);
  searchLayout->addSpacing(4);
  searchLayout->addWidget(new QLabel(QStringLiteral("Hinweis für Tavo"), searchBox));
  searchLayout->addWidget(hint_);
  searchLayout->addWidget(captionLabel(
      QStringLiteral("Titel, Stichworte und Hinweis werden an Tavo gesendet, der Wert nie. Schreib "
                     "den Wert deshalb nicht in den Hinweis."),
      searchBox));
  return searchBox;
}

QFrame* DetailColumn::buildIdSection(QWidget* form) {
  QFrame* idFrame = section(form);
  idLabel_ = new QLabel(idFrame);
  idLabel_->setObjectName(QStringLiteral("idLabel"));
  idLabel_->setTextFormat(Qt::PlainText);
  idLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  idLabel_->setFont(captionFont(idLabel_->font()));
  textStyles::setTextColor(*idLabel_, textStyles::secondary(palette()));
  auto* copy = new QPushButton(QStringLiteral("Als {{snippet:…}} kopieren"), idFrame);
  copy->setObjectName(QStringLiteral("copyReference"));
  copy->setFlat(true);
  copy->setCursor(Qt::PointingHandCursor);
  copy->setFont(captionFont(copy->font()));
  textStyles::setTextColor(*copy, palette().color(QPalette::Link));
  // id_ is read at the time of the click, so the reference uses the current id even after a
  // rename. For the id "steuernummer" the clipboard gets {{snippet:steuernummer}}.
  connect(copy, &QPushButton::clicked, this, [this] {
    QGuiApplication::clipboard()->setText(QStringLiteral("{{snippet:%1}}").arg(toQString(id_)));
  });
  auto* idRow = new QHBoxLayout;
  idRow->setSpacing(8);
  idRow->addWidget(idLabel_);
  idRow->addWidget(copy);
  idRow->addStretch(1);
  auto* idName = new QLabel(QStringLiteral("ID"), idFrame);
  idName->setFont(captionFont(idName->font()));
  auto* idLayout = new QFormLayout(idFrame);
  idLayout->addRow(idName, idRow);
  return idFrame;
}

// Page 0 is the editable field, page 1 the masked text with its button. Both sit in the same
// layout, where a hidden widget takes no room, so the section shrinks to the one shown.
void DetailColumn::showValuePage(int page) {
  value_->setVisible(page == 0);
  hiddenRow_->setVisible(page == 1);
}

// A normal entry is never hidden. Any other level is hidden unless revealedID_ holds exactly this
// id; with no id stored the comparison is unequal, so hidden is the default.
bool DetailColumn::isHidden(const Snippet& snippet) const {
  return snippet.protection() != ProtectionLevel::normal && revealedID_ != snippet.id;
}

void DetailColumn::refresh() {
  const std::set<std::string>& selection = model_.selection();
  // Null for no selection, for several, and for a single selected id the model no longer knows.
  // The last case also reads "Kein Eintrag ausgewählt", since its count is below two.
  const Snippet* snippet = selection.size() == 1 ? model_.snippet(*selection.begin()) : nullptr;
  if (!snippet) {
    // The form and its view state end with it.
    formShown_ = false;
    revealedID_.reset();
    if (help_) {
      help_->close();
    }
    emptyTitle_->setText(selection.size() < 2
                             ? QStringLiteral("Kein Eintrag ausgewählt")
                             : QStringLiteral("%1 Einträge ausgewählt").arg(selection.size()));
    stack_->setCurrentIndex(0);
    return;
  }
  // formShown_ is cleared whenever the empty page comes up, so returning to the same entry counts
  // as new too: its value is hidden again and prepare() runs once more.
  const bool newEntry = !formShown_ || snippet->id != id_;
  formShown_ = true;
  // Set before prepare(), which works on id_ and takes no argument.
  id_ = snippet->id;
  stack_->setCurrentIndex(1);
  if (newEntry) {
    // A value shown in clear stays so only while its entry is on screen.
    revealedID_.reset();
    prepare();
    // prepare() calls into the model, which may change its entries, so the pointer fetched before
    // it is not used again.
    snippet = model_.snippet(id_);
    if (!snippet) {
      return;
    }
  }
  fillForm(*snippet);
}

void DetailColumn::updateEntry(const std::function<void(Snippet&)>& change) {
  // Asked before the update, because afterwards the old id may be gone from the selection. Only an
  // entry that was selected, has vanished under its old id and leaves exactly one id selected is
  // taken as renamed.
  const bool selected = model_.selection().contains(id_);
  model_.update(id_, change);
  // A new entry's id follows its title at once, while the form hears of it only from the
  // event loop: keys typed before then must still reach the renamed entry.
  if (selected && !model_.snippet(id_) && model_.selection().size() == 1) {
    const std::string renamed = *model_.selection().begin();
    // The permission to show the value moves along with the id, otherwise typing a title would
    // hide a revealed value. With id_ already on the new name, the later refresh() finds the same
    // entry and does not start over.
    if (revealedID_ == id_) {
      revealedID_ = renamed;
    }
    id_ = renamed;
  }
}

void DetailColumn::focusTitle() {
  if (formShown_) {
    title_->setFocus(Qt::OtherFocusReason);
  }
}

// Runs once each time an entry comes on screen, not on every refresh, so the keyboard focus is not
// pulled back to an empty title while the user works in another field.
void DetailColumn::prepare() {
  model_.loadSecretIfNeeded(id_);
  const Snippet* snippet = model_.snippet(id_);
  if (snippet && snippet->title.empty()) {
    title_->setFocus();
  }
}

void DetailColumn::fillForm(const Snippet& snippet) {
  // Stays set until the last field is filled: the value and hint areas report changes made here
  // exactly like typing.
  filling_ = true;
  // Setting the text moves the cursor to the end, so a title that already matches is left alone;
  // otherwise typing in the middle of it would be disturbed by each refresh.
  if (title_->text().toStdString() != snippet.title) {
    title_->setText(toQString(snippet.title));
  }
  const bool titleMissing = EditorModel::needsTitle(snippet);
  titleMissing_->setVisible(titleMissing);
  title_->setAccessibleDescription(titleMissing ? titleMissing_->text() : QString());
  group_->clear();
  group_->addItem(QStringLiteral("Ohne Gruppe"), QString());
  for (const SnippetGroup& group : model_.document().groups) {
    group_->addItem(toQString(group.title), toQString(group.id));
  }
  // findData() gives -1 for a group that is not in the document; max() turns that into 0, the
  // "Ohne Gruppe" item. Only the display falls back, the entry keeps its group.
  group_->setCurrentIndex(snippet.group ? std::max(0, group_->findData(toQString(*snippet.group)))
                                        : 0);

  if (isHidden(snippet)) {
    maskedValue_->setText(toQString(valuePreview::maskedValue(snippet)));
    valueNote_->hide();
    // A hidden field is still read by screen readers and other accessibility clients: it
    // must not keep a value that was shown before.
    if (!value_->document()->isEmpty()) {
      value_->clear();
    }
    showValuePage(1);
  } else {
    showValue(*value_, *valueNote_, snippet.value);
    showValuePage(0);
  }
  const ProtectionLevel level = snippet.protection();
  for (const auto& [button, buttonLevel] : protection_) {
    // The chosen segment in the palette's highlight, readable in every palette. A click on
    // it unchecked it: the model's level checks it again.
    const bool chosen = buttonLevel == level;
    button->setChecked(chosen);
    QPalette colours = palette();
    if (chosen) {
      colours.setColor(QPalette::Button, colours.color(QPalette::Highlight));
      colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
    }
    button->setPalette(colours);
  }
  explanation_->setText(toQString(protectionExplanation(level)));
  // A keychain value that could not be read cannot be shown or leave the keychain.
  const bool failed = model_.unreadableSecrets().contains(snippet.id);
  const bool late = model_.lateSecrets().contains(snippet.id);
  // An entry in both sets gets the message about the missing answer, as the more specific one.
  protectionError_->setText(late     ? toQString(std::string(KeyringAccess::noAnswer))
                            : failed ? QString::fromUtf8(protectionReadFailure)
                                     : QString());
  protectionError_->setVisible(failed);
  // Nothing to show in clear while the value could not be read.
  reveal_->setEnabled(!failed);

  // Fields the user is typing in keep their text while it means the same.
  if (keywordsFromText(keywords_->text().toStdString()) != snippet.tags) {
    keywords_->setText(joinedKeywords(snippet.tags));
  }
  const std::string hint = snippet.hint.value_or("");
  if (hint_->toPlainText().toStdString() != hint) {
    hint_->setPlainText(toQString(hint));
  }
  idLabel_->setText(toQString(snippet.id));
  filling_ = false;
  fillIssues();
}

void DetailColumn::fillIssues() {
  std::vector<std::string> issues = model_.issues(id_);
  // Shown at the title field instead.
  std::erase(issues, std::string("Titel fehlt"));
  // Set before the early return, so the frame's visibility is right even when the rows stay as
  // they are.
  issues_->setVisible(!issues.empty());
  // Refreshes come with ordinary typing too; the rows are rebuilt only when the warnings differ.
  // shownIssues_ must therefore always match the rows in the layout.
  if (issues == shownIssues_) {
    return;
  }
  shownIssues_ = std::move(issues);
  // takeAt() hands over the item and returns null once the layout is empty, which ends the loop.
  // The item does not own its widget, so both are deleted.
  while (QLayoutItem* item = issuesLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const std::string& issue : shownIssues_) {
    auto* row = new QWidget(issues_);
    auto* icon = new QLabel(row);
    icon->setPixmap(editorIcon(EditorIcon::warning).pixmap(16, 16));
    auto* text = new QLabel(toQString(issue), row);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    textStyles::setTextColor(*text, warningColour(palette()));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    issuesLayout_->addWidget(row);
  }
}

// Fills the form at once, even if the level did not change, because the click has already toggled
// the button. An entry that goes from normal to a protected level is hidden right away unless
// revealedID_ names it.
void DetailColumn::chooseProtection(ProtectionLevel level) {
  model_.setProtection(id_, level);
  if (const Snippet* snippet = model_.snippet(id_)) {
    fillForm(*snippet);
  }
}

void DetailColumn::togglePlaceholderHelp() {
  if (help_ && help_->isVisible()) {
    help_->close();
    return;
  }
  if (!help_) {
    // Built at the first use and then kept as a child of this column; later clicks only move and
    // show it again.
    help_ = new PlaceholderHelp([this](const std::string& token) { insertPlaceholder(token); },
                                placeholderItems(), this);
    help_->setWindowFlags(Qt::Popup);
  }
  // The size has to be settled first, because the position is reckoned from the width: with the
  // button at x = 500 and a popup 300 wide, it goes to 500 - 300 - 4 = 196.
  help_->adjustSize();
  // To the left of the button, its top at the button's.
  const QPoint anchor = helpButton_->mapToGlobal(QPoint(0, 0));
  help_->move(anchor.x() - help_->width() - 4, anchor.y());
  help_->show();
}

void DetailColumn::insertPlaceholder(const std::string& token) {
  // Revealed first, so the user sees where the token went; set before updateEntry(), which carries
  // the mark over if the id changes.
  revealedID_ = id_;
  // The token goes to the end of the stored value, wherever the cursor stands. The model is
  // changed rather than the field, and fillForm() then brings the result into view.
  updateEntry([&](Snippet& snippet) { snippet.value += token; });
  if (const Snippet* snippet = model_.snippet(id_)) {
    fillForm(*snippet);
  }
}

}  // namespace textorra::app::editor
