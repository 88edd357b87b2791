#pragma once

// The detail column: the save problem banner over either the form of the one selected
// entry or, with none or several selected, an empty state. Every field reads the entry
// from the model and writes through one of its operations, so each edit is undoable.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/editor/EditorModel.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace textorra::app::editor {

class DesktopFiles;
class ModelBridge;
class PlaceholderHelp;

// The sentence under the protection choice.
std::string protectionExplanation(ProtectionLevel level);
// Keywords as typed: split at commas, spaces and tabs trimmed, empty pieces dropped.
std::vector<std::string> keywordsFromText(const std::string& text);

class DetailColumn : public QWidget {
  Q_OBJECT

 public:
  DetailColumn(ModelBridge& bridge, DesktopFiles& files, QWidget* parent = nullptr);

  // Puts the keyboard into the shown entry's title.
  void focusTitle();

 private:
  void refresh();
  void prepare();
  // Changes the shown entry, following the id it gets from its title.
  void updateEntry(const std::function<void(Snippet&)>& change);
  void fillForm(const Snippet& snippet);
  void fillIssues();
  void chooseProtection(ProtectionLevel level);
  void togglePlaceholderHelp();
  void insertPlaceholder(const std::string& token);
  bool isHidden(const Snippet& snippet) const;
  void showValuePage(int page);
  QWidget* buildForm();
  // The form's sections, top to bottom; `undoKeys` gives their text fields the model's undo.
  QFrame* buildTitleSection(QWidget* form, QObject* undoKeys);
  QFrame* buildValueSection(QWidget* form, QObject* undoKeys);
  QLayout* buildProtectionRow(QWidget* parent);
  QGroupBox* buildSearchSection(QWidget* form, QObject* undoKeys);
  QFrame* buildIdSection(QWidget* form);
  QWidget* buildEmptyState();

  EditorModel& model_;
  std::string id_;
  bool formShown_ = false;
  std::optional<std::string> revealedID_;
  bool filling_ = false;

  QStackedWidget* stack_;
  QLabel* emptyTitle_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLabel* titleMissing_ = nullptr;
  QComboBox* group_ = nullptr;
  QToolButton* helpButton_ = nullptr;
  QWidget* valueStack_ = nullptr;
  QWidget* hiddenRow_ = nullptr;
  QPlainTextEdit* value_ = nullptr;
  QLabel* valueNote_ = nullptr;
  QLabel* maskedValue_ = nullptr;
  QPushButton* reveal_ = nullptr;
  std::vector<std::pair<QPushButton*, ProtectionLevel>> protection_;
  QLabel* explanation_ = nullptr;
  QLabel* protectionError_ = nullptr;
  QLineEdit* keywords_ = nullptr;
  QPlainTextEdit* hint_ = nullptr;
  QWidget* issues_ = nullptr;
  QVBoxLayout* issuesLayout_ = nullptr;
  std::vector<std::string> shownIssues_;
  QLabel* idLabel_ = nullptr;
  PlaceholderHelp* help_ = nullptr;
};

}  // namespace textorra::app::editor
