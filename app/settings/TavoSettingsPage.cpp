/*
 * Owns a settings model and fills the page edge to edge with a view of it.
 */
#include "app/settings/TavoSettingsPage.h"

#include <QVBoxLayout>

namespace textorra::app {

// model_ is declared before view_, so *model_ already exists when the view is built.
TavoSettingsPage::TavoSettingsPage(AppSettings& settings, KeychainBackend& keychain,
                                   KeyringAccess& keyring, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      model_(
          std::make_unique<TavoSettingsModel>(settings, keychain, clock, std::string(), &keyring)),
      view_(new TavoSettingsView(*model_, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

TavoSettingsPage::~TavoSettingsPage() {
  // The view listens to the model: it goes first.
  delete view_;
}

}  // namespace textorra::app
