#pragma once

// The settings window's first tab: the two global shortcuts, the accessibility permission,
// starting at login, the onboarding again, and the numbers of entries and groups with the
// way into the editor.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app/settings/LaunchAtLoginToggle.h"
#include "app/settings/SettingsPermissions.h"
#include "app/settings/ShortcutRecorder.h"
#include "app/settings/ShortcutRecording.h"
#include "app/shell/HotkeyService.h"
#include "core/store/SnippetStore.h"
#include "platform/input/ShortcutCenter.h"

namespace textorra::app {

// Everything the tab works through; each must outlive it.
struct GeneralSettingsServices {
  platform::ShortcutCenter& shortcuts;
  const HotkeyService& hotkeys;
  ShortcutRecording::SystemShortcuts systemShortcuts;
  SettingsPermissions& permissions;
  const LoginItem& loginItem;
  SnippetStore& store;
  std::function<void()> showOnboarding;
  std::function<void()> showEditor;
};

class GeneralSettings final : public QWidget {
  Q_OBJECT

 public:
  explicit GeneralSettings(GeneralSettingsServices services, QWidget* parent = nullptr);

  LaunchAtLoginToggle& launchAtLogin() { return *launchAtLogin_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showAccessibility();
  void showCounts();

  GeneralSettingsServices services_;
  ShortcutRecorder* openPanel_;
  ShortcutRecorder* fillForm_;
  QWidget* grantedRow_;
  QLabel* granted_;
  QPushButton* allow_;
  LaunchAtLoginToggle* launchAtLogin_;
  QPushButton* onboarding_;
  QLabel* counts_;
  QPushButton* edit_;
};

}  // namespace textorra::app
