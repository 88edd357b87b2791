#pragma once

// Gathers the editor model's and the store's change notifications (each crossing to Qt by
// a SignalBridge) into a few Qt signals. One operation of the model may notify several
// values in a row (a new id moves the selection before the document has the entry), so
// the views hear about the changes once the operation is over, on the next turn of the
// event loop, each kind once.

#include <QObject>

#include "core/editor/EditorModel.h"
#include "core/store/SnippetStore.h"

namespace textorra::app::editor {

class ModelBridge : public QObject {
  Q_OBJECT

 public:
  // Both must outlive the bridge.
  ModelBridge(EditorModel& model, SnippetStore& store, QObject* parent = nullptr);

  EditorModel& model() const { return model_; }
  SnippetStore& store() const { return store_; }

  // Delivers what is pending now instead of on the next turn.
  void flush();

 Q_SIGNALS:
  void documentChanged();
  void filterChanged();
  void queryChanged();
  void selectionChanged();
  // The save status, the outside-change flag, or the store's warnings and file error.
  void saveStateChanged();

 private:
  enum Pending : unsigned {
    document = 1,
    filter = 2,
    query = 4,
    selection = 8,
    saveState = 16,
  };
  void mark(unsigned pending);

  EditorModel& model_;
  SnippetStore& store_;
  unsigned pending_ = 0;
  bool flushQueued_ = false;
};

}  // namespace textorra::app::editor
