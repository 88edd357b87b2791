#include "app/editor/ModelBridge.h"

#include <QMetaObject>

namespace textorra::app::editor {

ModelBridge::ModelBridge(EditorModel& model, SnippetStore& store, QObject* parent)
    : QObject(parent), model_(model), store_(store) {
  connections_.push_back(model.documentChanged().connect(
      [this](const EditorDocument&) { mark(document | saveState); }));
  connections_.push_back(
      model.filterChanged().connect([this](const GroupFilter&) { mark(filter); }));
  connections_.push_back(model.queryChanged().connect([this](const std::string&) { mark(query); }));
  connections_.push_back(
      model.selectionChanged().connect([this](const std::set<std::string>&) { mark(selection); }));
  connections_.push_back(
      model.saveStatusChanged().connect([this](const EditorSaveStatus&) { mark(saveState); }));
  connections_.push_back(
      model.hasExternalChangeChanged().connect([this](const bool&) { mark(saveState); }));
  // The revision is the model's to follow; the window only shows the file's state.
  connections_.push_back(store.warningsChanged().connect(
      [this](const std::vector<std::string>&) { mark(saveState); }));
  connections_.push_back(store.lastErrorChanged().connect(
      [this](const std::optional<SnippetFileError>&) { mark(saveState); }));
}

void ModelBridge::mark(unsigned pending) {
  pending_ |= pending;
  if (!flushQueued_) {
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &ModelBridge::flush, Qt::QueuedConnection);
  }
}

void ModelBridge::flush() {
  flushQueued_ = false;
  const unsigned pending = std::exchange(pending_, 0U);
  if (pending & document) {
    Q_EMIT documentChanged();
  }
  if (pending & filter) {
    Q_EMIT filterChanged();
  }
  if (pending & query) {
    Q_EMIT queryChanged();
  }
  if (pending & selection) {
    Q_EMIT selectionChanged();
  }
  if (pending & saveState) {
    Q_EMIT saveStateChanged();
  }
}

}  // namespace textorra::app::editor
