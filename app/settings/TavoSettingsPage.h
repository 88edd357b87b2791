#pragma once

// The assistant tab with its own model, as the settings window and the onboarding window
// each make one: their view state is not shared.

#include <QWidget>
#include <memory>

#include "app/settings/TavoSettingsView.h"

namespace textorra::app {

class TavoSettingsPage final : public QWidget {
  Q_OBJECT

 public:
  // Each must outlive the page.
  TavoSettingsPage(AppSettings& settings, KeychainBackend& keychain, KeyringAccess& keyring,
                   const Clock& clock, QWidget* parent = nullptr);
  ~TavoSettingsPage() override;

 private:
  std::unique_ptr<TavoSettingsModel> model_;
  TavoSettingsView* view_;
};

}  // namespace textorra::app
