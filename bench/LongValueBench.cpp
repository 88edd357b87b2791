// Entries whose value is one long line, from a kilobyte to 50 MB (Qt offscreen): one picker
// row painted, the picker opened, the editor's list painted, and choosing the entry in the
// editor until the window has taken it up. A row is meant to paint in well under 1 ms and the
// editor to answer within 100 ms, whatever the value's length.

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/editor/EntryList.h"
#include "app/panel/PanelHeight.h"
#include "app/panel/PanelRows.h"
#include "app/panel/PanelView.h"
#include "app/panel/SnippetRowDelegate.h"
#include "bench/support/WidgetBenchmarks.h"
#include "core/picker/PanelModel.h"
#include "tests/app/panel/FakePanelPermissions.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace {

using namespace textorra;
using namespace textorra::app;

constexpr double kNow = 788'000'000;  // late 2025, in seconds since 2001

// A value of `bytes` on one line, words of seven letters.
std::string longLine(std::size_t bytes) {
  std::string value(bytes, 'x');
  for (std::size_t index = 7; index < bytes; index += 8) {
    value[index] = ' ';
  }
  return value;
}

Snippet longEntry(std::size_t bytes, bool masked) {
  return Snippet("lang", "Langer Eintrag", {}, std::nullopt, std::nullopt, longLine(bytes), masked,
                 SnippetStorage::file);
}

// Arguments: the value's bytes; 1 when the entry is masked.
void BM_PickerRowPaint(benchmark::State& state) {
  testing::CountingRandomSource random;
  testing::ManualScheduler scheduler;
  const testing::ManualClock clock(scheduler, kNow);
  PanelModel model(TavoThresholds::standard, random, clock);
  model.open(std::nullopt,
             {longEntry(static_cast<std::size_t>(state.range(0)), state.range(1) != 0)}, {}, {});
  PanelRows rows(model, nullptr);
  SnippetRowDelegate delegate;
  QImage image(560, kPanelRowHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = image.rect();
  option.font = QApplication::font();
  option.palette = QApplication::palette();
  const QModelIndex row = rows.index(0);
  for (auto _ : state) {
    delegate.paint(&painter, option, row);
  }
}
BENCHMARK(BM_PickerRowPaint)
    ->Args({1'000, 0})
    ->Args({1'000'000, 0})
    ->Args({50'000'000, 0})
    ->Args({50'000'000, 1})
    ->Unit(benchmark::kMicrosecond);

// Opening the picker over the long entry and nine short ones, until its rows are painted.
void BM_PickerOpen(benchmark::State& state) {
  std::vector<Snippet> snippets = {longEntry(static_cast<std::size_t>(state.range(0)), false)};
  for (int index = 0; index < 9; ++index) {
    snippets.emplace_back("kurz-" + std::to_string(index), "Kurz " + std::to_string(index),
                          std::vector<std::string>{}, std::nullopt, std::nullopt, "ein Wert", false,
                          SnippetStorage::file);
  }
  bench::ShownPicker picker;
  auto& model = picker.model;
  auto& view = picker.view;
  for (auto _ : state) {
    model.open(std::nullopt, snippets, {}, {});
    QApplication::processEvents();
    view.repaint();
    state.PauseTiming();
    model.close();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PickerOpen)->Arg(1'000)->Arg(50'000'000)->Unit(benchmark::kMillisecond);

// The editor window over a file of a short entry ("kurz") and a long one ("lang").
struct EditorWithLongEntry : bench::OpenEditorWindow {
  explicit EditorWithLongEntry(std::size_t bytes)
      : OpenEditorWindow(R"({"version": 2, "groups": [], "snippets": [)"
                         R"({"id": "kurz", "title": "Kurz", "value": "ein Wert"},)"
                         R"({"id": "lang", "title": "Lang", "value": ")" +
                         longLine(bytes) + R"("}]})") {
    if (store->snippets().size() != 2) {
      throw std::runtime_error("the snippet file did not load");
    }
    settle();
  }

  // The model's news reach the views on the next turns.
  static void settle() {
    for (int turn = 0; turn < 3; ++turn) {
      QApplication::processEvents();
    }
  }

  QListView& entryList() const { return *window->findChild<app::editor::EntryList*>(); }
};

void BM_EditorEntryRowsPaint(benchmark::State& state) {
  const EditorWithLongEntry editor(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    editor.entryList().viewport()->repaint();
  }
}
BENCHMARK(BM_EditorEntryRowsPaint)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->Arg(50'000'000)
    ->Unit(benchmark::kMicrosecond);

// Choosing the long entry until the window has shown it; going back to the short one is
// not counted.
void BM_EditorChooseLongEntry(benchmark::State& state) {
  EditorWithLongEntry editor(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    editor.model->setSelection({"lang"});
    EditorWithLongEntry::settle();
    editor.window->repaint();
    state.PauseTiming();
    editor.model->setSelection({"kurz"});
    EditorWithLongEntry::settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditorChooseLongEntry)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->Arg(50'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return textorra::bench::runWidgetBenchmarks(argc, argv);
}
