/*
 * Connects each notification of the model and the store to a bit in `pending_`. The first bit
 * marked queues one flush on the event loop, later ones join it, and flush emits one signal per
 * bit, the document's first.
 */
#include "app/editor/ModelBridge.h"

#include <QMetaObject>

#include "app/shell/SignalBridge.h"

namespace textorra::app::editor {

ModelBridge::ModelBridge(EditorModel& model, SnippetStore& store, QObject* parent)
    : QObject(parent), model_(model), store_(store) {
  const auto follow = [this](auto& signal, unsigned pending) {
    connect(bridge(signal, this), &SignalBridge::changed, this, [this, pending] { mark(pending); });
  };
  // A change of the document also concerns the save state, so it marks two bits.
  follow(model.documentChanged(), document | saveState);
  follow(model.filterChanged(), filter);
  follow(model.queryChanged(), query);
  follow(model.selectionChanged(), selection);
  // The form says why a keychain value stays hidden.
  follow(model.secretReadEnded(), document);
  follow(model.saveStatusChanged(), saveState);
  follow(model.hasExternalChangeChanged(), saveState);
  // The revision is the model's to follow; the window only shows the file's state.
  follow(store.warningsChanged(), saveState);
  follow(store.lastErrorChanged(), saveState);
}

void ModelBridge::mark(unsigned pending) {
  pending_ |= pending;
  if (!flushQueued_) {
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &ModelBridge::flush, Qt::QueuedConnection);
  }
}

void ModelBridge::flush() {
  // Flag and bits are reset before any signal goes out, so a change made by a slot queues a new
  // flush. After a direct call, the flush still queued finds no bits and emits nothing.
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
