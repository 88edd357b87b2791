/*
 * Builds the consent, key and suggestion sections once in the constructor and from then on only
 * updates them. User actions go to the model; refresh() then copies the model's state, together
 * with what the typed key allows, into the widgets. It runs after consent clicks, on each edit of
 * the key and when the model signals a change, so the handlers need not set single widgets. A key
 * travels from the field through save() to the model, and the field is cleared once the model
 * signals that it is stored.
 */
#include "app/settings/TavoSettingsView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/settings/SettingsLook.h"
#include "app/shell/AppLook.h"
#include "app/shell/LinkLabel.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

const QString kConsent = QStringLiteral(
    "Für Vorschläge sendet Textorra bei jedem Aufruf an TypeSafe AI, Inc. in den USA: "
    "Beschriftung, Platzhalter und Art des Felds, bis zu 500 Zeichen Text um den Cursor, "
    "App-Name, Fenstertitel, in Firefox, Chrome und Chromium den Hostname der Seite sowie Titel, "
    "Stichworte und Hinweise deiner Einträge. Die Werte deiner Einträge werden nie gesendet, "
    "aus Passwortfeldern und ausgeschlossenen Apps gar nichts.\n\n"
    "TypeSafe nennt keine Garantien für die Übermittlung in die USA. Dort kann das "
    "Datenschutzniveau niedriger sein als in der EU, US-Behörden können unter Umständen auf die "
    "Daten zugreifen, und deine Rechte lassen sich möglicherweise schwerer durchsetzen. Mit „Ich "
    "willige ein“ stimmst du dieser Übermittlung ausdrücklich zu (Art. 49 Abs. 1 lit. a DSGVO). "
    "Du kannst die Einwilligung hier jederzeit widerrufen.");

// The pages the two links open.
constexpr const char* kPrivacyPage = "https://textorra.app/datenschutz";
constexpr const char* kKeyPage = "https://console.typesafe.ai/keys";

const QString kKeyLinkText = QStringLiteral("Schlüssel bei TypeSafe erzeugen");

// Stands for a stored key in the empty field; it is no part of the key.
const QString kStoredKeyMask = QString(12, QChar(0x2022));

// A link in the callout font; a disabled one reads as plain secondary text (a label's
// rich text keeps the link colour when disabled).
QString linkText(const QString& text, const char* url, const QColor& disabled, bool enabled) {
  if (enabled) {
    // The text is escaped but the address goes into the markup as it is, so it must hold no
    // quotes. One arg() call fills both places at once, so a %1 inside the text would not be taken
    // for a placeholder.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(QString::fromLatin1(url), text.toHtmlEscaped());
  }
  return QStringLiteral("<span style=\"color:%1\">%2</span>")
      .arg(disabled.name(), text.toHtmlEscaped());
}

QLabel* link(const QString& text, const char* url) {
  auto* label = new LinkLabel(linkText(text, url, {}, true));
  label->setFont(textStyles::callout(label->font()));
  label->setTextFormat(Qt::RichText);
  label->setOpenExternalLinks(true);
  // Reached by Tab and opened with Return like any other control.
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label->setFocusPolicy(Qt::StrongFocus);
  label->setAccessibleName(text);
  return label;
}

// The consent's text where it scrolls: Tab stops on it so that the arrow keys scroll it,
// and a ring in the band around the text shows that it has the keyboard.
class ConsentScroll final : public QScrollArea {
 public:
  // The viewport is a child widget and covers whatever the scroll area draws beneath it, so the
  // margins keep a band of kRing pixels free for the ring.
  ConsentScroll() { setViewportMargins(kRing, kRing, kRing, kRing); }

 protected:
  // Paint events for the scroll area's own surface arrive here, while paintEvent() of a scroll
  // area serves the viewport. The base class goes first so that the ring lies on top of the frame
  // it draws.
  bool event(QEvent* event) override {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
      // In the band around the text, short of the scroll bar.
      const QRectF around(viewport()->geometry().adjusted(-kRing, -kRing, kRing, kRing));
      QPainter painter(this);
      painter.setPen(QPen(appLook::focusRing(palette()), kRing));
      painter.setBrush(Qt::NoBrush);
      // A pen is centred on its line, so the rectangle moves in by half the pen's width. With a
      // viewport of 96 by 96 at (2, 2), the band's outer edge spans 0 to 100, the line runs from 1
      // to 99 and the stroke fills exactly the band from 0 to 2.
      painter.drawRect(around.adjusted(kRing / 2.0, kRing / 2.0, -kRing / 2.0, -kRing / 2.0));
    }
    return handled;
  }

 private:
  static constexpr int kRing = 2;
};

}  // namespace

TavoSettingsView::TavoSettingsView(TavoSettingsModel& model, QWidget* parent, Placement placement)
    : QWidget(parent), model_(model) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(20, 16, 20, 16);

  // Consent.
  auto consent = settingsLook::addSection(*page, QStringLiteral("Einwilligung"));
  consentText_ = settingsLook::calloutLabel(kConsent);
  consentText_->setObjectName(QStringLiteral("consentText"));
  consentText_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  if (placement == Placement::settingsTab) {
    auto* scroll = new ConsentScroll;
    scroll->setFixedHeight(110);
    // Lets the scroll area fit the label to the viewport's width; with the horizontal bar off,
    // anything wider could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(QStringLiteral("Einwilligung"));
    scroll->setWidget(consentText_);
    scroll->viewport()->setAutoFillBackground(false);
    consent.rows->addWidget(scroll);
  } else {
    consent.rows->addWidget(consentText_);
  }
  consent.rows->addWidget(link(QStringLiteral("Datenschutzerklärung lesen"), kPrivacyPage));

  auto* consentRow = new QHBoxLayout;
  consentGivenRow_ = new QWidget;
  auto* givenLayout = new QHBoxLayout(consentGivenRow_);
  givenLayout->setContentsMargins(0, 0, 0, 0);
  givenLayout->setSpacing(4);
  const QColor green = settingsLook::success(palette());
  auto* seal = new QLabel;
  seal->setPixmap(settingsLook::checkmark(green).pixmap(16, 16));
  givenLayout->addWidget(seal);
  consentGiven_ = new QLabel;
  consentGiven_->setObjectName(QStringLiteral("consentGiven"));
  textStyles::setTextColor(*consentGiven_, green);
  givenLayout->addWidget(consentGiven_);
  consentRow->addWidget(consentGivenRow_);
  noConsent_ = new QLabel(QStringLiteral("Ohne Einwilligung sendet Textorra nichts an Tavo."));
  noConsent_->setObjectName(QStringLiteral("noConsent"));
  noConsent_->setWordWrap(true);
  textStyles::setTextColor(*noConsent_, textStyles::secondary(palette()));
  consentRow->addWidget(noConsent_, 1);
  // With noConsent_ visible, its factor of 1 takes the spare width and this stretch gets none.
  // With it hidden, the stretch still expands and keeps the buttons at the trailing edge.
  consentRow->addStretch(0);
  withdrawButton_ = new QPushButton(QStringLiteral("Widerrufen"));
  withdrawButton_->setObjectName(QStringLiteral("withdrawButton"));
  settingsLook::makeDestructive(*withdrawButton_);
  consentRow->addWidget(withdrawButton_);
  consentButton_ = new QPushButton(QStringLiteral("Ich willige ein"));
  consentButton_->setObjectName(QStringLiteral("consentButton"));
  consentButton_->setDefault(placement == Placement::settingsTab);
  consentRow->addWidget(consentButton_);
  consent.rows->addLayout(consentRow);
  // The pressed button goes away; the keyboard goes on to what comes next instead of
  // falling back to the window's first control.
  connect(consentButton_, &QPushButton::clicked, this, [this] {
    model_.giveConsent();
    refresh();
    // refresh() has to run first: keyField_ is disabled without consent, and Qt ignores setFocus()
    // on a disabled widget. Asking the model again leaves the focus alone if the consent did not
    // take hold.
    if (model_.hasConsent()) {
      keyField_->setFocus(Qt::OtherFocusReason);
    }
  });
  connect(withdrawButton_, &QPushButton::clicked, this, [this] {
    model_.withdrawConsent();
    refresh();
    if (!model_.hasConsent()) {
      consentButton_->setFocus(Qt::OtherFocusReason);
    }
  });

  // The key.
  auto key = settingsLook::addSection(
      *page, QStringLiteral("TypeSafe-Schlüssel"),
      QStringLiteral("Der Schlüssel liegt im Schlüsselbund deines Computers. TypeSafe rechnet "
                     "die Nutzung direkt mit dir ab."));
  keySection_ = key.box;
  keySection_->setObjectName(QStringLiteral("keySection"));
  auto* fieldRow = new QHBoxLayout;
  auto* fieldLabel = new QLabel(QStringLiteral("Schlüssel"));
  fieldRow->addWidget(fieldLabel);
  keyField_ = new QLineEdit;
  keyField_->setObjectName(QStringLiteral("keyField"));
  keyField_->setEchoMode(QLineEdit::Password);
  keyField_->setAccessibleName(QStringLiteral("Schlüssel"));
  fieldLabel->setBuddy(keyField_);
  fieldRow->addWidget(keyField_, 1);
  key.rows->addLayout(fieldRow);
  auto* buttons = new QHBoxLayout;
  saveButton_ = new QPushButton(QStringLiteral("Speichern"));
  saveButton_->setObjectName(QStringLiteral("saveKeyButton"));
  buttons->addWidget(saveButton_);
  removeButton_ = new QPushButton(QStringLiteral("Entfernen"));
  removeButton_->setObjectName(QStringLiteral("removeKeyButton"));
  settingsLook::makeDestructive(*removeButton_);
  buttons->addWidget(removeButton_);
  buttons->addStretch(1);
  status_ = settingsLook::calloutLabel({});
  status_->setObjectName(QStringLiteral("keyStatus"));
  status_->setWordWrap(false);
  buttons->addWidget(status_);
  key.rows->addLayout(buttons);
  keyLink_ = link(kKeyLinkText, kKeyPage);
  key.rows->addWidget(keyLink_);
  // Each edit decides anew whether the text can be saved. refresh() never changes the field's
  // text, so it cannot trigger itself.
  connect(keyField_, &QLineEdit::textChanged, this, &TavoSettingsView::refresh);
  connect(keyField_, &QLineEdit::returnPressed, this, &TavoSettingsView::save);
  connect(saveButton_, &QPushButton::clicked, this, &TavoSettingsView::save);
  connect(removeButton_, &QPushButton::clicked, this, [this] { model_.remove(); });

  // The switch.
  auto toggle = settingsLook::addSection(*page, QString(), QStringLiteral(" "));
  toggleHint_ = toggle.footer;
  toggleHint_->setObjectName(QStringLiteral("suggestionsHint"));
  suggestions_ = new QCheckBox(QStringLiteral("Vorschläge mit Tavo"));
  suggestions_->setObjectName(QStringLiteral("suggestionsToggle"));
  toggle.rows->addWidget(suggestions_);
  // clicked is emitted for the user's action and not for setChecked(), so only a real choice
  // reaches the model.
  connect(suggestions_, &QCheckBox::clicked, this,
          [this](bool on) { model_.setSuggestionsEnabled(on); });

  page->addStretch(1);
  connect(bridge(model_.changed, this), &SignalBridge::changed, this, &TavoSettingsView::refresh);
  // The key stays nowhere but in the keyring once it is there.
  connect(bridge(model_.keyStored, this), &SignalBridge::changed, keyField_, &QLineEdit::clear);
  // Comes last because refresh() touches widgets of all three sections. It also shows some of
  // them, and a widget shown before it has a parent would open as a window of its own.
  refresh();
}

void TavoSettingsView::showEvent(QShowEvent* event) {
  // Runs at each showing, a minimised window's return included. The widgets follow when the model
  // signals a change.
  model_.refresh();
  QWidget::showEvent(event);
}

void TavoSettingsView::save() {
  // Return in the field gets here even while saveButton_ is disabled, so the text is tested again.
  // The field keeps its text until the model signals keyStored, so a save that fails leaves it
  // there for another try.
  if (!TavoSettingsModel::canSave(keyField_->text().toStdString())) {
    return;
  }
  model_.save(keyField_->text().toStdString());
}

void TavoSettingsView::refresh() {
  const bool consent = model_.hasConsent();
  const auto given = model_.consentText();
  consentGiven_->setText(given ? QString::fromStdString(*given) : QString());
  consentGivenRow_->setVisible(consent);
  withdrawButton_->setVisible(consent);
  noConsent_->setVisible(!consent);
  consentButton_->setVisible(!consent);

  keySection_->setEnabled(consent);
  keyLink_->setText(linkText(kKeyLinkText, kKeyPage, textStyles::secondary(palette()), consent));
  // The mask is a placeholder, so the field's text() stays empty and the bullets cannot be saved
  // as a key. Their number is fixed and says nothing about the stored key's length.
  keyField_->setPlaceholderText(
      model_.hasKey() ? kStoredKeyMask : QStringLiteral("Schlüssel aus der TypeSafe-Konsole"));
  // Consent is not tested here because a disabled keySection_ keeps the widgets inside it
  // disabled, whatever they are set to.
  saveButton_->setEnabled(!model_.isBusy() &&
                          TavoSettingsModel::canSave(keyField_->text().toStdString()));
  // Without a key the button goes away; while the model is busy it is only disabled, so the row
  // keeps its layout.
  removeButton_->setVisible(model_.hasKey());
  removeButton_->setEnabled(!model_.isBusy());
  status_->setText(QString::fromStdString(model_.status()));

  {
    // Unticking the box below only changes the display: with its signals blocked, no listener can
    // take it for the user's choice.
    const QSignalBlocker blocker(suggestions_);
    // A switch that cannot act shows off: ticked and disabled at once reads as "on" while
    // nothing is suggested. The stored value stays for when it can act again.
    suggestions_->setChecked(model_.suggestionsEnabled() && model_.canSwitch());
  }
  suggestions_->setEnabled(model_.canSwitch());
  toggleHint_->setText(QString::fromStdString(model_.toggleHint()));
}

}  // namespace textorra::app
