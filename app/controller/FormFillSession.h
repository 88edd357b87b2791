#pragma once

// The form-fill road: from the shortcut (or the tray, or a "fill" link) to the form read,
// the panel with the proposals and the assistant's answer, and the fill of the ticked rows.
// Main thread only.

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/context/Permissions.h"
#include "app/controller/AssistantExchange.h"
#include "app/controller/SessionTask.h"
#include "app/controller/StoreLoading.h"
#include "app/controller/WeakSelf.h"
#include "app/forms/FormFillPanel.h"
#include "app/forms/FormFiller.h"
#include "app/forms/FormReader.h"
#include "app/insert/Inserter.h"
#include "app/insert/OwnField.h"
#include "core/assistant/FormContext.h"
#include "core/observe/Property.h"
#include "core/picker/UsageStore.h"
#include "core/seams/Clock.h"
#include "core/seams/Executor.h"
#include "core/seams/KeychainBackend.h"
#include "core/seams/PasteboardLike.h"
#include "core/seams/Scheduler.h"
#include "core/services/AppSettings.h"
#include "core/store/KeyringAccess.h"
#include "core/store/SnippetStore.h"
#include "platform/accessibility/AccessibilityReads.h"
#include "platform/input/KeyStrokePoster.h"
#include "platform/screens/Screens.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

class FormValues;

// What the form-fill session works with. Everything referenced must outlive the session.
struct FormFillRoad {
  SnippetStore& store;
  UsageStore& usage;
  AppSettings& settings;
  Permissions& permissions;
  Inserter& inserter;
  // The form of the last form reading.
  Property<std::optional<FormContext>>& lastFormContext;
  StoreLoading& storeLoading;
  AssistantExchange& assistant;
  FormReader& formReader;
  platform::AccessibilityReads& accessibilityReads;
  // Where the values of keyring entries are read, never on the main thread.
  KeyringAccess& keyring;
  Scheduler& scheduler;
  const Clock& clock;
  PasteboardLike& pasteboard;
  platform::Workspace& workspace;
  // Tells whether one of our windows is in front; null where there are none.
  OwnFields* ownFields;
  const platform::Screens& screens;
  platform::KeyStrokePoster& keys;
  std::function<void(const std::string&)> showToast;
  // Closes the picker if it is shown: its keys would land in the form.
  std::function<void()> closePicker;
};

class FormFillSession {
 public:
  explicit FormFillSession(FormFillRoad road);
  ~FormFillSession();
  FormFillSession(const FormFillSession&) = delete;
  FormFillSession& operator=(const FormFillSession&) = delete;

  // Reads the form in front and shows the form-fill panel over it; refusals are said in a
  // toast.
  void open();
  // A fill is running: the picker stays shut meanwhile.
  bool isFilling() const { return filling_; }
  FormFiller& filler() { return filler_; }

 private:
  static QCoro::Task<> run(WeakSelf<FormFillSession> self, std::shared_ptr<SessionTask> task,
                           platform::RunningApplication target);
  static QCoro::Task<> askTavo(WeakSelf<FormFillSession> self, std::shared_ptr<SessionTask> task,
                               std::shared_ptr<FormFillModel> model, std::vector<Snippet> snippets);
  static QCoro::Task<> runFill(WeakSelf<FormFillSession> self, std::vector<FormFiller::Item> items,
                               platform::RunningApplication target,
                               std::vector<std::string> skipped,
                               std::vector<std::pair<std::string, std::string>> rowEntries);
  void show(FormReader::Snapshot snapshot, const std::shared_ptr<SessionTask>& task);
  void submit();
  // Ends a form fill whose panel is open: its task, its panel and its form. A running fill
  // goes on.
  void cancel();

  FormFillRoad road_;
  FormFiller filler_;
  std::shared_ptr<SessionTask> task_;
  std::shared_ptr<FormFillModel> model_;
  // The keyring values of the open form fill's entries, read once for it.
  std::shared_ptr<FormValues> values_;
  // The user asked to fill while values were still being read: the fill starts once they
  // are here.
  bool submitWhenRead_ = false;
  std::unique_ptr<FormFillPanel> panel_;
  std::optional<FormReader::Snapshot> snapshot_;
  bool filling_ = false;
  // Reset first on destruction, so late callbacks find the session gone.
  std::shared_ptr<FormFillSession*> self_ = std::make_shared<FormFillSession*>(this);
};

}  // namespace textorra::app
