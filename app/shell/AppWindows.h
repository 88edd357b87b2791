#pragma once

// The application's own windows ("editor", "onboarding", "settings"): each is made on its
// first opening and raised and focused on every later one. Counts the ones shown, so the
// application is regular while one is open and tray-only otherwise. Main thread only.

#include <QObject>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/shell/ActivationPolicy.h"
#include "core/seams/Scheduler.h"

namespace textorra::app {

class AppWindows final : public QObject {
  Q_OBJECT

 public:
  using MakeWindow = std::function<std::unique_ptr<QWidget>()>;

  // `policy` and `scheduler` must outlive the registry.
  AppWindows(ActivationPolicy& policy, Scheduler& scheduler);
  ~AppWindows() override;

  // How the window `identifier` is made; given once per window by whoever owns its model.
  void add(const std::string& identifier, MakeWindow make);

  void showEditor() { open("editor"); }
  void showOnboarding() { open("onboarding"); }
  void showSettings() { open("settings"); }

  // The first window made so far whose identifier contains `text`; null when none does.
  QWidget* window(const std::string& containing) const;

  // Every window made here reports its showing and hiding itself; these are for windows
  // of the application that are not made here.
  void windowAppeared();
  void windowDisappeared();
  int openCount() const { return openCount_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open(const std::string& identifier);

  ActivationPolicy& policy_;
  Scheduler& scheduler_;
  std::map<std::string, MakeWindow> makers_;
  // In the order they were made.
  std::vector<std::pair<std::string, std::unique_ptr<QWidget>>> windows_;
  int openCount_ = 0;
  // Pending raises find the registry gone through this.
  std::shared_ptr<AppWindows*> self_ = std::make_shared<AppWindows*>(this);
};

}  // namespace textorra::app
