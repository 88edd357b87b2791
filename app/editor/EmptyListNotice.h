#pragma once

// What the entry column says when it lists nothing: that a search found nothing, that a
// group is empty, or, for an empty collection, how to begin (a new entry, an import).
// Shown in place of the empty list.

#include <QWidget>
#include <optional>
#include <string>

#include "core/editor/EditorModel.h"

class QLabel;
class QPushButton;

namespace textorra::app::editor {

class ModelBridge;

struct EmptyListText {
  std::string title;
  std::string detail;
  // The collection is empty: offer a new entry and an import.
  bool offersStart = false;

  bool operator==(const EmptyListText&) const = default;
};

// None while the list shows entries.
std::optional<EmptyListText> emptyListText(const EditorModel& model);

class EmptyListNotice : public QWidget {
  Q_OBJECT

 public:
  EmptyListNotice(ModelBridge& bridge, QWidget* parent = nullptr);

  // Follows the model; `list` is shown while this is not, and the other way round.
  void pairWith(QWidget& list);
  // Whether the window can import at all: the button follows.
  void setImportAvailable(bool available);

 Q_SIGNALS:
  void newEntryRequested();
  void importRequested();

 private:
  void refresh();

  EditorModel& model_;
  QWidget* list_ = nullptr;
  QLabel* title_;
  QLabel* detail_;
  QPushButton* newEntry_;
  QPushButton* import_;
};

}  // namespace textorra::app::editor
