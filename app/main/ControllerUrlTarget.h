#pragma once

// The application controller as the target of URL commands.

#include <functional>
#include <string>
#include <vector>

#include "app/controller/AppController.h"
#include "app/shell/UrlCommandTarget.h"
#include "core/seams/Scheduler.h"

namespace textorra::app {

// Whether inserting `snippet` would put a protected value into the field: it is masked or
// kept in the keyring, or pulls in such an entry of `entries` through "{{snippet:…}}", as
// far down as expansion would follow, or it takes the user's clipboard (itself or through
// an entry it pulls in) while `clipboardIsConcealed` says that item asked not to be
// recorded; that is asked only of an entry that takes the clipboard. The keyring is never
// read for this.
bool involvesProtectedEntry(const Snippet& snippet, const std::vector<Snippet>& entries,
                            const std::function<bool()>& clipboardIsConcealed);

class ControllerUrlTarget final : public UrlCommandTarget {
 public:
  // `controller` and `scheduler` must outlive the target.
  ControllerUrlTarget(AppController& controller, Scheduler& scheduler,
                      std::function<void(const std::string&)> showToast);

  bool isFillingForm() const override { return controller_.isFillingForm(); }
  void showToast(const std::string& message) override { showToast_(message); }
  bool isPanelVisible() const override { return controller_.isPanelVisible(); }
  QCoro::Task<> openPanel() override;
  void closePanel() override { controller_.closePanel(); }
  void openFormFill() override;
  void choose(const Snippet& snippet) override { controller_.choose(snippet); }
  bool involvesProtectedEntry(const Snippet& snippet) const override;
  PanelModel& panelModel() override { return controller_.panelModel(); }

 private:
  AppController& controller_;
  Scheduler& scheduler_;
  std::function<void(const std::string&)> showToast_;
};

}  // namespace textorra::app
