/*
 * Builds three sections, for excluded applications, browsers and masked entries, and keeps them in
 * step with state owned elsewhere. The user's actions go to the model or the service, not straight
 * into the widgets. The change signals come back through bridges and call the matching show
 * method, which redraws from the current state. Each section also calls its show method once while
 * it is built, since no change has been announced by then.
 */
#include "app/settings/PrivacyTab.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

#include "app/settings/ApplicationIcon.h"
#include "app/settings/ApplicationPicker.h"
#include "app/settings/BrowserAccessRow.h"
#include "app/settings/GroupedSection.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

// The list item carries the row's id under this role, because the visible text is a name and
// cannot identify the row.
constexpr int kIdRole = Qt::UserRole;
constexpr int kListMinimumHeight = 120;

}  // namespace

// The excluded-applications model is built from the references inside inputs_, so inputs_ has to
// stay declared before excluded_ in the class.
PrivacyTab::PrivacyTab(PrivacyTabInputs inputs, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      excluded_(inputs_.settings, inputs_.applications) {
  auto* layout = new QVBoxLayout(this);
  // The margins of every tab.
  layout->setContentsMargins(20, 16, 20, 16);
  layout->addWidget(makeExcludedSection());
  layout->addWidget(makeBrowserSection());
  layout->addWidget(makeMaskedSection());
  layout->addStretch(1);
}

QWidget* PrivacyTab::makeExcludedSection() {
  auto* section = new GroupedSection(
      QStringLiteral("Apps ohne Tavo"),
      QStringLiteral("In diesen Apps wird nichts an Tavo gesendet. Passwortfelder sind immer "
                     "ausgenommen."),
      this);
  list_ = new QListWidget(section);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMinimumHeight(kListMinimumHeight);
  list_->setIconSize(QSize(kApplicationIconSize, kApplicationIconSize));
  list_->setAccessibleName(QStringLiteral("Apps ohne Tavo"));

  auto* add = new QPushButton(QStringLiteral("App hinzufügen …"), section);
  remove_ = new QPushButton(QStringLiteral("Entfernen"), section);
  auto* reset = new QPushButton(QStringLiteral("Standardliste …"), section);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  buttons->addWidget(reset);
  section->rows()->addWidget(list_);
  section->rows()->addLayout(buttons);

  // The model holds the selection, not the list, so it survives the list being emptied and filled
  // again. Clearing the selection passes on nullopt, and the remove button follows what the model
  // then allows.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    const auto selected = list_->selectedItems();
    excluded_.select(
        selected.isEmpty()
            ? std::nullopt
            : std::optional<std::string>(selected.front()->data(kIdRole).toString().toStdString()));
    remove_->setEnabled(excluded_.canRemove());
  });
  connect(add, &QPushButton::clicked, this, &PrivacyTab::pickApplication);
  connect(remove_, &QPushButton::clicked, this, [this] { excluded_.removeSelected(); });
  connect(reset, &QPushButton::clicked, this, &PrivacyTab::confirmReset);
  connect(bridge(inputs_.settings.excludedBundleIDs.changed, this), &SignalBridge::changed, this,
          &PrivacyTab::showExcluded);
  showExcluded();
  return section;
}

void PrivacyTab::showExcluded() {
  // Emptying the list would otherwise report a lost selection, and the handler would clear the one
  // in the model that is needed below to select the row again.
  const QSignalBlocker blocker(list_);
  list_->clear();
  for (const auto& row : excluded_.rows()) {
    auto* item = new QListWidgetItem(QString::fromStdString(row.name), list_);
    item->setData(kIdRole, QString::fromStdString(row.id));
    // A row can stand for several ids; the tooltip lists them all, while the selection uses the
    // row's own id.
    QStringList ids;
    for (const auto& id : row.ids) {
      ids.push_back(QString::fromStdString(id));
    }
    // Every row has an icon, so that the names line up; one not installed has the neutral
    // symbol in the greyed colour of its text.
    item->setIcon(applicationIcon(row.icon, row.installed
                                                ? list_->palette().color(QPalette::Text)
                                                : textStyles::secondary(list_->palette())));
    if (row.installed) {
      item->setToolTip(ids.join(QStringLiteral(", ")));
    } else {
      // Kept on the list for when it is installed; greyed with its id until then.
      item->setForeground(textStyles::secondary(list_->palette()));
      item->setToolTip(QStringLiteral("Nicht installiert: ") + ids.join(QStringLiteral(", ")));
      item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("nicht installiert"));
    }
    // The first row that matches becomes current, and the check for a current item keeps a later
    // match from replacing it.
    if (!list_->currentItem() && excluded_.selection() == row.id) {
      list_->setCurrentItem(item);
    }
  }
  // The selection handler did not run while the signals were blocked, so the button is updated
  // here.
  remove_->setEnabled(excluded_.canRemove());
}

void PrivacyTab::pickApplication() {
  // The applications are read at each opening, so the picker offers the list as it is at that
  // moment.
  auto* picker = new ApplicationPicker(inputs_.applications.all(), this);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  // Deletion on close is deferred to the event loop, so the picker can still be asked for its
  // choice here. open() returns at once, which is why the result arrives through a signal.
  connect(picker, &QDialog::accepted, this, [this, picker] { excluded_.add(picker->chosenID()); });
  picker->open();
}

void PrivacyTab::confirmReset() {
  auto* dialog = new QMessageBox(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setIcon(QMessageBox::Warning);
  dialog->setText(QStringLiteral("Standardliste wiederherstellen?"));
  dialog->setInformativeText(
      QStringLiteral("Selbst hinzugefügte Apps werden aus der Liste entfernt."));
  QPushButton* restore =
      dialog->addButton(QStringLiteral("Wiederherstellen"), QMessageBox::DestructiveRole);
  // Cancel is the default, so pressing Return does not discard the user's own entries.
  dialog->setDefaultButton(dialog->addButton(QMessageBox::Cancel));
  connect(dialog, &QMessageBox::buttonClicked, this, [this, restore](QAbstractButton* button) {
    if (button == restore) {
      excluded_.restoreDefaults();
    }
  });
  dialog->open();
}

QWidget* PrivacyTab::makeBrowserSection() {
  auto* section = new GroupedSection(
      QStringLiteral("Browser-Zugriff"),
      QStringLiteral(
          "In Firefox, Chrome und Chromium liest Textorra nur den Hostnamen der aktuellen Seite. "
          "Ohne Erlaubnis funktioniert alles, nur ohne diese Angabe."),
      this);
  // showBrowsers inserts into this layout, so it must be set before the first call below.
  browserRows_ = section->rows();
  connect(bridge(inputs_.permissions.browserStatusChanged(), this), &SignalBridge::changed, this,
          &PrivacyTab::showBrowsers);
  showBrowsers();
  return section;
}

void PrivacyTab::showBrowsers() {
  // Rows are kept by browser, so a request running in one keeps its row.
  const auto& statuses = inputs_.permissions.browserStatus();
  // Rows of browsers that no longer have a status go first. Deleting the widget also takes it out
  // of the layout, and erase returns the next valid iterator.
  for (auto it = rowsByBrowser_.begin(); it != rowsByBrowser_.end();) {
    if (statuses.contains(it->first)) {
      ++it;
    } else {
      delete it->second;
      it = rowsByBrowser_.erase(it);
    }
  }
  int position = 0;
  for (const auto& browser : BrowserAutomation::supported()) {
    if (!statuses.contains(browser.bundleID)) {
      continue;
    }
    // A browser seen for the first time gets a null pointer from the map, which marks its row as
    // still to be created.
    auto& row = rowsByBrowser_[browser.bundleID];
    if (row == nullptr) {
      row = new BrowserAccessRow(browser, inputs_.permissions, this);
      // The position counts the rows shown so far, which keeps the order of supported(). With the
      // first and third browser shown they sit at 0 and 1; when the second appears it is inserted
      // at 1 and the third moves to 2.
      browserRows_->insertWidget(position, row);
    }
    ++position;
  }
}

QWidget* PrivacyTab::makeMaskedSection() {
  masked_ = new GroupedSection(QStringLiteral("Maskierte Einträge"), QString(), this);
  maskedCount_ = new QLabel(masked_);
  maskedCount_->setWordWrap(true);
  auto* move = new QPushButton(QStringLiteral("In den Schlüsselbund …"), masked_);
  masked_->addLabelledRow(maskedCount_, move);
  connect(move, &QPushButton::clicked, this, [this] { inputs_.moveSensitiveToKeychain(); });
  connect(bridge(inputs_.sensitiveInFile, this), &SignalBridge::changed, this,
          &PrivacyTab::showMasked);
  showMasked();
  return masked_;
}

// At zero the whole section disappears, heading and button included; it returns when a later
// change reports a count above zero.
void PrivacyTab::showMasked() {
  const std::size_t count = inputs_.sensitiveInFile.get();
  masked_->setVisible(count > 0);
  maskedCount_->setText(QString::number(static_cast<qlonglong>(count)) +
                        QStringLiteral(" maskierte Einträge stehen noch lesbar in snippets.json"));
}

void PrivacyTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. They do not refresh the browsers; being shown by the application does.
  if (!event->spontaneous()) {
    inputs_.permissions.refreshBrowsers();
  }
}

}  // namespace textorra::app
