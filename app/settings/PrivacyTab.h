#pragma once

// The privacy tab of the settings window: the applications nothing is sent to the
// assistant from, the browsers' access, and moving masked entries out of snippets.json.
// Edits the live settings and permissions; there is nothing to apply.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "app/context/Permissions.h"
#include "app/settings/ExcludedApps.h"
#include "app/settings/InstalledApplications.h"
#include "app/shell/SignalBridge.h"
#include "core/services/AppSettings.h"

class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace textorra::app {

class BrowserAccessRow;
class GroupedSection;

struct PrivacyTabInputs {
  // These three must outlive the tab.
  AppSettings& settings;
  Permissions& permissions;
  InstalledApplications& applications;
  // How many entries marked sensitive still keep their value in the snippet file.
  Observed<std::size_t> sensitiveInFile;
  // Moves those values into the keychain and reports the outcome itself.
  std::function<void()> moveSensitiveToKeychain;
};

class PrivacyTab : public QWidget {
  Q_OBJECT

 public:
  explicit PrivacyTab(PrivacyTabInputs inputs, QWidget* parent = nullptr);

 protected:
  // Each time the tab comes on screen the browsers' statuses are read again.
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeExcludedSection();
  QWidget* makeBrowserSection();
  QWidget* makeMaskedSection();
  void showExcluded();
  void showBrowsers();
  void showMasked();
  void pickApplication();
  void confirmReset();

  PrivacyTabInputs inputs_;
  ExcludedApps excluded_;
  QListWidget* list_ = nullptr;
  QPushButton* remove_ = nullptr;
  QVBoxLayout* browserRows_ = nullptr;
  std::map<std::string, BrowserAccessRow*> rowsByBrowser_;
  GroupedSection* masked_ = nullptr;
  QLabel* maskedCount_ = nullptr;
};

}  // namespace textorra::app
