/*
 * Fills a list with the given applications and lets the user narrow it by typing. Each item
 * carries its application's id beside the visible name, and chosenID reads the id back from the
 * selected item. Filtering hides items rather than removing them, so a selection could outlast its
 * visibility; filter clears such a selection, which in turn disables the OK button. A caller reads
 * chosenID after the dialog has been accepted.
 */
#include "app/settings/ApplicationPicker.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/ApplicationIcon.h"

namespace textorra::app {

namespace {

// Holds the id apart from the item's text, which may be a name that does not identify the
// application.
constexpr int kIdRole = Qt::UserRole;

}  // namespace

ApplicationPicker::ApplicationPicker(const std::vector<platform::x11::DesktopEntry>& applications,
                                     QWidget* parent)
    : QDialog(parent), search_(new QLineEdit(this)), list_(new QListWidget(this)) {
  setWindowTitle(QStringLiteral("App hinzufügen"));
  setWindowModality(Qt::WindowModal);
  search_->setPlaceholderText(QStringLiteral("Suchen"));
  search_->setClearButtonEnabled(true);
  list_->setIconSize(QSize(kApplicationIconSize, kApplicationIconSize));
  for (const auto& application : applications) {
    // Passing list_ as parent appends the item and gives the list ownership. An application
    // without a name is shown by its id.
    auto* item = new QListWidgetItem(
        QString::fromStdString(application.name.value_or(application.id)), list_);
    item->setData(kIdRole, QString::fromStdString(application.id));
    item->setToolTip(QString::fromStdString(application.id));
    item->setIcon(applicationIcon(application.icon, list_->palette().color(QPalette::Text)));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(QStringLiteral("Hinzufügen"));
  // Nothing is selected yet; the itemSelectionChanged handler enables the button once chosenID has
  // a value.
  ok->setEnabled(false);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  resize(360, 420);

  connect(search_, &QLineEdit::textChanged, this, &ApplicationPicker::filter);
  connect(list_, &QListWidget::itemSelectionChanged, this,
          [this, ok] { ok->setEnabled(chosenID().has_value()); });
  connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The list keeps Qt's default single selection, so the first selected item is the only one.
std::optional<std::string> ApplicationPicker::chosenID() const {
  const auto selected = list_->selectedItems();
  if (selected.isEmpty() || selected.front()->isHidden()) {
    return std::nullopt;
  }
  return selected.front()->data(kIdRole).toString().toStdString();
}

void ApplicationPicker::filter(const QString& text) {
  const QString needle = text.trimmed();
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    // An item stays when its name or its id contains the needle: "keepass" finds
    // "org.keepassxc.KeePassXC" whatever the shown name. Blank input is trimmed to an empty needle
    // and shows the whole list.
    item->setHidden(!needle.isEmpty() && !item->text().contains(needle, Qt::CaseInsensitive) &&
                    !item->data(kIdRole).toString().contains(needle, Qt::CaseInsensitive));
  }
  // A choice the user can no longer see is not taken.
  const auto selected = list_->selectedItems();
  if (!selected.isEmpty() && selected.front()->isHidden()) {
    // Emits itemSelectionChanged, so the OK button is disabled as well.
    list_->clearSelection();
  }
}

}  // namespace textorra::app
