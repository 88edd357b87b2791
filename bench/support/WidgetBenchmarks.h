#pragma once

// What the benchmarks of the application's windows share: running them on Qt's offscreen
// platform, and an editor window over a snippet file. Header-only: only the programs that
// link the application library include it.

#include <QApplication>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "app/editor/DesktopFiles.h"
#include "app/editor/EditorWindow.h"
#include "app/panel/PanelView.h"
#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/picker/PanelModel.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/SnippetStore.h"
#include "tests/app/panel/FakePanelPermissions.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::bench {

class NoDesktopFiles final : public app::editor::DesktopFiles {
 public:
  void reveal(const std::filesystem::path&) override {}
  void open(const std::filesystem::path&) override {}
};

// The editor window over a snippet file of `content`, loaded and shown. The model's news
// reach the views when the event loop runs next.
struct OpenEditorWindow {
  testing::TempFolder folder;
  testing::FakeFileWatcher watcher;
  testing::ManualScheduler scheduler;
  NoDesktopFiles desktopFiles;
  std::unique_ptr<SnippetStore> store;
  std::unique_ptr<EditorModel> model;
  std::unique_ptr<app::editor::EditorWindow> window;

  explicit OpenEditorWindow(const std::string& content) {
    const auto file = folder / "snippets.json";
    if (files::writeAtomically(file, content, files::kOwnerOnly)) {
      throw std::runtime_error("could not write the snippet file");
    }
    store = std::make_unique<SnippetStore>(file, std::make_unique<InMemorySecretStore>(), watcher,
                                           scheduler);
    store->load();
    model = std::make_unique<EditorModel>(*store);
    window = std::make_unique<app::editor::EditorWindow>(*model, *store, scheduler, desktopFiles);
    window->show();
  }
};

// The picker's view over its model in virtual time, at its usual size and shown, empty
// until the model is opened; its callbacks do nothing.
struct ShownPicker {
  // The picker's clock reads late 2025, in seconds since 2001.
  static constexpr double now = 788'000'000;

  testing::CountingRandomSource random;
  testing::ManualScheduler scheduler;
  const testing::ManualClock clock{scheduler, now};
  PanelModel model{TavoThresholds::standard, random, clock};
  testing::FakePanelPermissions permissions;
  app::PanelView view{
      model,
      permissions,
      {[](const Snippet&) {}, [] {}, [] {}, [](const std::string&) {}, [] {}, [](double) {}}};

  ShownPicker() {
    view.resize(560, 380);
    view.show();
  }
};

// Where the widgets are drawn: offscreen unless QT_QPA_PLATFORM names a platform, or, for
// `OnDisplay::whenThere`, a DISPLAY is set.
enum class OnDisplay { never, whenThere };

// The main function of a benchmark program that shows widgets.
inline int runWidgetBenchmarks(int argc, char** argv, OnDisplay onDisplay = OnDisplay::never) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      (onDisplay == OnDisplay::never || qEnvironmentVariableIsEmpty("DISPLAY"))) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace textorra::bench
