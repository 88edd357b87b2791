// The editor window over a heavy user's file: from a search keystroke to the entry list
// painted again, and from choosing a group to the list and the sidebar painted again.

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <cstddef>
#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "app/editor/DesktopFiles.h"
#include "app/editor/EditorWindow.h"
#include "app/editor/EntryList.h"
#include "bench/support/SnippetCorpus.h"
#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace textorra;

class NoDesktopFiles final : public app::editor::DesktopFiles {
 public:
  void reveal(const std::filesystem::path&) override {}
  void open(const std::filesystem::path&) override {}
};

struct OpenEditor {
  testing::TempFolder folder;
  testing::FakeFileWatcher watcher;
  testing::ManualScheduler scheduler;
  NoDesktopFiles files;
  std::unique_ptr<SnippetStore> store;
  std::unique_ptr<EditorModel> model;
  std::unique_ptr<app::editor::EditorWindow> window;

  explicit OpenEditor(std::size_t entries) {
    const auto file = folder / "snippets.json";
    if (files::writeAtomically(file, bench::makeSnippetFileBytes(entries), files::kOwnerOnly)) {
      throw std::runtime_error("could not write the snippet file");
    }
    store = std::make_unique<SnippetStore>(file, std::make_unique<InMemorySecretStore>(), watcher,
                                           scheduler);
    store->load();
    model = std::make_unique<EditorModel>(*store);
    window = std::make_unique<app::editor::EditorWindow>(*model, *store, scheduler, files);
    window->show();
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
