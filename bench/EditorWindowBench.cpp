// The editor window over a heavy user's file: from a search keystroke to the entry list
// painted again, and from choosing a group to the list and the sidebar painted again.

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <cstddef>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "app/editor/EntryList.h"
#include "bench/support/SnippetCorpus.h"
#include "bench/support/WidgetBenchmarks.h"

namespace {

using namespace textorra;

struct OpenEditor : bench::OpenEditorWindow {
  explicit OpenEditor(std::size_t entries)
      : OpenEditorWindow(bench::makeSnippetFileBytes(entries)) {
    QApplication::processEvents();
  }

  // The model's news reach the views on the next turn; then the list paints at once.
  void settleAndPaint() {
    QApplication::processEvents();
    window->findChild<app::editor::EntryList*>()->viewport()->repaint();
  }
};

void BM_EditorSearchToRepaint(benchmark::State& state) {
  OpenEditor editor(static_cast<std::size_t>(state.range(0)));
  auto* search = editor.window->findChild<QLineEdit*>(QStringLiteral("searchField"));
  const QString queries[] = {QStringLiteral("s"), QStringLiteral("st"), QStringLiteral("ste"),
                             QString()};
  std::size_t next = 0;
  for (auto _ : state) {
    search->setText(queries[next++ % std::size(queries)]);
    editor.settleAndPaint();
  }
}
BENCHMARK(BM_EditorSearchToRepaint)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_EditorGroupToRepaint(benchmark::State& state) {
  OpenEditor editor(static_cast<std::size_t>(state.range(0)));
  const auto& groups = editor.model->document().groups;
  if (groups.empty()) {
    throw std::runtime_error("the generated file has no groups");
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const std::size_t pick = next++ % (groups.size() + 1);
    editor.model->setFilter(pick == groups.size() ? GroupFilter::all()
                                                  : GroupFilter::group(groups[pick].id));
    editor.settleAndPaint();
    editor.window->findChild<QListView*>("groupList")->viewport()->repaint();
  }
}
BENCHMARK(BM_EditorGroupToRepaint)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return textorra::bench::runWidgetBenchmarks(argc, argv, textorra::bench::OnDisplay::whenThere);
}
