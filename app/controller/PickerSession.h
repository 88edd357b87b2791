#pragma once

// The picker road from the shortcut to the pasted text: reads the field in front (off the
// main thread), shows the picker next to it with the entries ranked for it, starts the
// assistant's and the form hint's tasks of the session, asks the chosen entry's questions,
// expands its placeholders and hands the text to the inserter. Main thread only.

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/context/Permissions.h"
#include "app/context/URLHostReader.h"
#include "app/controller/AssistantExchange.h"
#include "app/controller/ContextSource.h"
#include "app/controller/PickerPermissions.h"
#include "app/controller/SessionTask.h"
#include "app/controller/StoreLoading.h"
#include "app/controller/WeakSelf.h"
#include "app/forms/FormReader.h"
#include "app/insert/Inserter.h"
#include "app/insert/OwnField.h"
#include "app/panel/PanelController.h"
#include "core/matching/InsertionContext.h"
#include "core/observe/Property.h"
#include "core/picker/PanelModel.h"
#include "core/picker/UsageStore.h"
#include "core/placeholders/PlaceholderContext.h"
#include "core/seams/Clock.h"
#include "core/seams/Scheduler.h"
#include "core/services/AppSettings.h"
#include "core/services/Deadline.h"
#include "core/store/KeyringAccess.h"
#include "core/store/SnippetStore.h"
#include "platform/screens/Screens.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

// What the picker session works with. Everything referenced must outlive the session.
struct PickerRoad {
  SnippetStore& store;
  UsageStore& usage;
  AppSettings& settings;
  Permissions& permissions;
  PanelModel& panelModel;
  Inserter& inserter;
  // The context of the last opening, completed later with the page host.
  Property<std::optional<InsertionContext>>& lastContext;
  StoreLoading& storeLoading;
  AssistantExchange& assistant;
  URLHostReader& hostReader;
  FormReader& formReader;
  ContextSource& contextSource;
  // Where the values of keyring entries are read, never on the main thread.
  KeyringAccess& keyring;
  // Our own field the picker fills when it has the keyboard, and whether one of our windows
  // is in front; null where there are none.
  OwnFields* ownFields;
  platform::Workspace& workspace;
  const platform::Screens& screens;
  Scheduler& scheduler;
  const Clock& clock;
  std::function<void(const std::string&)> showToast;
  // The picker's create-entry action, with the title typed (maybe empty).
  std::function<void(const std::string&)> createEntry;
  // The picker's form-fill action, once the picker is closed.
  std::function<void()> fillForm;
};

class PickerSession {
 public:
  explicit PickerSession(PickerRoad road);
  ~PickerSession();
  PickerSession(const PickerSession&) = delete;
  PickerSession& operator=(const PickerSession&) = delete;

  // Closes a shown (or opening) picker, or opens it.
  void toggle();
  // Reads the field in front and shows the picker next to it. Does nothing while an
  // opening is under way.
  void open();
  // Calls `done` once the opening under way has shown the picker or was dropped; at once
  // when none is under way.
  void whenOpened(std::function<void()> done);
  bool isVisible() const { return panel_ && panel_->isVisible(); }
  // Ends the session and hides the window; an opening still reading the field is dropped.
  // A paste under way goes on.
  void close();
  // The user's choice: asks its questions first, if any, else inserts it. Ignored unless
  // the picker is open without questions. A choice that needs values from the keyring goes
  // on once they have arrived; the picker stays open meanwhile.
  void choose(const Snippet& snippet);
  // Whether a choice waits for values from the keyring.
  bool waitsForKeyring() const { return !keyringReads_.empty(); }

  // Made by the first opening and kept for the run; null before.
  PanelController* panel() { return panel_.get(); }
  // The application that was in front when the picker last opened: where text goes.
  const std::optional<platform::RunningApplication>& targetApp() const { return targetApp_; }

 private:
  // Prepares the picker's entries on the event loop's next turn.
  void schedulePreparing();
  // The panel is built at the first opening, while the field is read.
  void ensurePanel();
  void openingEnded();
  // Shows the picker for the context read, once the entries are in.
  void finishOpening(std::optional<InsertionContext> context, std::optional<Rect> anchor);
  void showPicker(const std::optional<InsertionContext>& context, std::optional<Rect> anchor);
  void submitAnswers();
  // The entry's template text. Throws SnippetValueError when its keyring value is missing,
  // unreadable or not handed over in time, and ValueNotReadYet while it is being read.
  std::string resolve(const Snippet& snippet);
  // Shows why an entry's value could not be had.
  void tell(const SnippetValueError& error);
  // The value of the first entry with `id`; a keyring value that cannot be had gives
  // nothing. For the questions of a template.
  std::optional<std::string> rawValue(std::string_view id);
  // As rawValue(), but a keyring value that cannot be had fails the expansion instead of
  // leaving the placeholder in the text.
  LookupResult valueForExpansion(std::string_view id);
  // False, with nothing done, while a keyring value it needs is still being read.
  bool insert(const Snippet& snippet, const std::string& templateText,
              std::map<std::string, std::string> answers);
  // Runs `next` again once every keyring value being read has arrived.
  void goOnAfterKeyring(std::function<void()> next);
  void keyringValueArrived(const std::string& id, std::optional<KeychainRead> read);
  const Snippet* firstSnippet(std::string_view id) const;
  std::map<std::string, std::string> groupTitles() const;

  // The session's two tasks: the assistant's answer and the form hint.
  void startTavo(const std::optional<InsertionContext>& context, const Uuid& session);
  void startFormHint(const Uuid& session);
  void cancelSessionTasks();
  static QCoro::Task<> runTavo(WeakSelf<PickerSession> self, std::shared_ptr<SessionTask> task,
                               std::optional<InsertionContext> context, Uuid session);
  static QCoro::Task<> runFormHint(WeakSelf<PickerSession> self, std::shared_ptr<SessionTask> task,
                                   platform::RunningApplication target, Uuid session);

  PickerRoad road_;
  PickerPermissions pickerPermissions_{road_.permissions};
  std::unique_ptr<PanelController> panel_;
  std::optional<platform::RunningApplication> targetApp_;
  // Counts openings: a field read that returns for any but the newest is dropped.
  std::uint64_t openingNumber_ = 0;
  // The newest opening is still reading the field.
  bool opening_ = false;
  std::vector<std::function<void()>> openingWaiters_;
  Connection preparingEntries_;
  ScheduledWork pendingPreparation_;
  // The keyring values read for the current choice and its questions, kept until the
  // picker closes; the reads under way; what goes on once they are in.
  struct KeyringValue {
    enum class Kind { reading, found, missing, failed, notInTime };
    Kind kind = Kind::reading;
    std::string value;
  };
  std::map<std::string, KeyringValue, std::less<>> keyringValues_;
  std::map<std::string, PendingCompletion, std::less<>> keyringReads_;
  std::function<void()> afterKeyring_;
  std::shared_ptr<SessionTask> tavoTask_;
  std::shared_ptr<SessionTask> formHintTask_;
  // Reset first on destruction, so late callbacks find the session gone.
  std::shared_ptr<PickerSession*> self_ = std::make_shared<PickerSession*>(this);
};

}  // namespace textorra::app
