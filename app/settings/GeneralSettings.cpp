/*
 * Lays out the general page in three sections: shortcuts with the accessibility permission, start
 * behaviour, and the number of entries. The page stores none of what it shows: showAccessibility
 * and showCounts read the services afresh, at construction and whenever a connected signal reports
 * a change. Buttons only call into the services, and what they alter comes back through those
 * signals. The permission is also checked again each time the page is shown.
 */
#include "app/settings/GeneralSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/settings/SettingsLook.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

using platform::ShortcutName;

namespace {

// Each title serves twice: as the label of its own recorder and as the name of the other shortcut
// in its counterpart.
const QString kOpenPanelTitle = QStringLiteral("Tastenkürzel");
const QString kFillFormTitle = QStringLiteral("Formular füllen");

// The label takes the stretch, so a control the caller adds to the returned row sits at the right
// edge.
QHBoxLayout* labelledRow(QVBoxLayout& rows, const QString& label) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(label), 1);
  rows.addLayout(row);
  return row;
}

}  // namespace

// As the parameter is moved into services_, the body and the handlers use only the member.
GeneralSettings::GeneralSettings(GeneralSettingsServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(20, 16, 20, 16);

  auto insert = settingsLook::addSection(
      *page, QStringLiteral("Einfügen"),
      QStringLiteral("Mit dem Tastenkürzel öffnet sich die Auswahl direkt am Feld, in dem dein "
                     "Cursor steht. „Formular füllen“ schlägt für alle Felder des Fensters "
                     "passende Einträge vor. Die Bedienungshilfen braucht Textorra, um das Feld "
                     "zu erkennen und den Wert einzufügen."));
  // Builds a recorder for one shortcut and tells its recording about the other one, with the title
  // under which the user knows it. The two calls below pass the same pair in opposite order; a
  // further shortcut would have to be added to the other lists of each recording too.
  auto recorder = [this](const ShortcutName& name, const QString& title, const ShortcutName& other,
                         const QString& otherTitle) {
    return new ShortcutRecorder(
        title, std::make_unique<ShortcutRecording>(
                   services_.shortcuts, services_.hotkeys, name,
                   std::vector<ShortcutRecording::OtherName>{{other, otherTitle.toStdString()}},
                   services_.systemShortcuts));
  };
  openPanel_ =
      recorder(ShortcutName::openPanel, kOpenPanelTitle, ShortcutName::fillForm, kFillFormTitle);
  fillForm_ =
      recorder(ShortcutName::fillForm, kFillFormTitle, ShortcutName::openPanel, kOpenPanelTitle);
  openPanel_->setObjectName(QStringLiteral("openPanelShortcut"));
  fillForm_->setObjectName(QStringLiteral("fillFormShortcut"));
  insert.rows->addWidget(openPanel_);
  insert.rows->addWidget(fillForm_);

  auto* accessibility = labelledRow(*insert.rows, QStringLiteral("Bedienungshilfen"));
  // Check mark and text share one widget, so showAccessibility can switch them with a single call
  // against the button.
  grantedRow_ = new QWidget;
  auto* grantedLayout = new QHBoxLayout(grantedRow_);
  grantedLayout->setContentsMargins(0, 0, 0, 0);
  grantedLayout->setSpacing(4);
  const QColor green = settingsLook::success(palette());
  auto* check = new QLabel;
  check->setPixmap(settingsLook::checkmark(green).pixmap(16, 16));
  grantedLayout->addWidget(check);
  granted_ = new QLabel(QStringLiteral("Erlaubt"));
  granted_->setObjectName(QStringLiteral("accessibilityGranted"));
  textStyles::setTextColor(*granted_, green);
  grantedLayout->addWidget(granted_);
  accessibility->addWidget(grantedRow_);
  allow_ = new QPushButton(QStringLiteral("Erlauben …"));
  allow_->setObjectName(QStringLiteral("allowAccessibility"));
  accessibility->addWidget(allow_);
  // Only asks for the permission; the row changes when the permissions report the grant, or when
  // the page is next shown.
  connect(allow_, &QPushButton::clicked, this,
          [this] { services_.permissions.requestAccessibility(); });
  connect(bridge(services_.permissions.accessibilityGrantedChanged(), this), &SignalBridge::changed,
          this, &GeneralSettings::showAccessibility);

  auto start = settingsLook::addSection(*page, QStringLiteral("Start"));
  launchAtLogin_ = new LaunchAtLoginToggle(services_.loginItem);
  start.rows->addWidget(launchAtLogin_);
  // No updater exists here, so the row for automatic updates is absent.
  onboarding_ = new QPushButton(QStringLiteral("Einrichtung erneut zeigen …"));
  onboarding_->setObjectName(QStringLiteral("showOnboardingButton"));
  start.rows->addWidget(onboarding_, 0, Qt::AlignLeft);
  // The function is looked up in services_ at the click, not copied into the connection.
  connect(onboarding_, &QPushButton::clicked, this, [this] { services_.showOnboarding(); });

  auto entries = settingsLook::addSection(*page, QStringLiteral("Einträge"));
  auto* countRow = new QHBoxLayout;
  counts_ = new QLabel;
  counts_->setObjectName(QStringLiteral("entryCounts"));
  countRow->addWidget(counts_, 1);
  edit_ = new QPushButton(QStringLiteral("Bearbeiten …"));
  edit_->setObjectName(QStringLiteral("editEntriesButton"));
  countRow->addWidget(edit_);
  entries.rows->addLayout(countRow);
  connect(edit_, &QPushButton::clicked, this, [this] { services_.showEditor(); });
  // The text holds both numbers, so the signals for snippets and for groups lead to the same
  // method.
  connect(bridge(services_.store.snippetsChanged(), this), &SignalBridge::changed, this,
          &GeneralSettings::showCounts);
  connect(bridge(services_.store.groupsChanged(), this), &SignalBridge::changed, this,
          &GeneralSettings::showCounts);

  page->addStretch(1);
  // The first fill comes last, because both methods use widgets created above. Signals alone would
  // leave the page unfilled until the first change.
  showAccessibility();
  showCounts();
}

void GeneralSettings::showEvent(QShowEvent* event) {
  // The permission can be granted or withdrawn outside the program, so it is read again before the
  // page appears. The explicit call that follows shows the result without relying on a changed
  // signal.
  services_.permissions.refreshAccessibility();
  showAccessibility();
  QWidget::showEvent(event);
}

// Exactly one of the two is visible: the mark with its text when granted, the button otherwise.
void GeneralSettings::showAccessibility() {
  const bool granted = services_.permissions.accessibilityGranted();
  grantedRow_->setVisible(granted);
  allow_->setVisible(!granted);
}

// The first arg fills %1 with the entries and the second fills %2 with the groups, so their order
// matters: 12 snippets in 3 groups read "12 Einträge in 3 Gruppen".
void GeneralSettings::showCounts() {
  // Plural words for every number: the text has no singular form.
  counts_->setText(QStringLiteral("%1 Einträge in %2 Gruppen")
                       .arg(static_cast<qlonglong>(services_.store.snippets().size()))
                       .arg(static_cast<qlonglong>(services_.store.groups().size())));
}

}  // namespace textorra::app
