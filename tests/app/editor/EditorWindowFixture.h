#pragma once

// The editor window over a real store in a temporary folder (fake keyring, virtual time),
// with the desktop's file actions recorded.

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/editor/DesktopFiles.h"
#include "app/editor/EditorWindow.h"
#include "tests/core/editor/EditorFixture.h"

namespace textorra::testing {

class RecordingDesktopFiles final : public app::editor::DesktopFiles {
 public:
  void reveal(const std::filesystem::path& file) override { revealed.push_back(file); }
  void open(const std::filesystem::path& file) override { opened.push_back(file); }
  std::vector<std::filesystem::path> revealed;
  std::vector<std::filesystem::path> opened;
};

class EditorWindowTest : public EditorTest {
 protected:
  // Opens the file and the window over it, shown and painted.
  void openWindow(std::string_view bytes = kEditorFile) {
    open(bytes);
    makeWindow();
  }
  void makeWindow() {
    window = std::make_unique<app::editor::EditorWindow>(*model, *store, scheduler, files);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }
  // Lets the window take up what the model announced.
  static void settle() {
    for (int turn = 0; turn < 3; ++turn) {
      QApplication::processEvents();
    }
  }
  // Keys as the keyboard sends them: to the window, through its shortcuts, to the focus.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
    settle();
  }
  void type(const char* text) {
    for (; *text != 0; ++text) {
      QTest::keyClick(window->windowHandle(), *text);
    }
    settle();
  }
  template <typename T>
  T& child(const char* name) const {
    T* found = window->findChild<T*>(QLatin1String(name));
    if (!found) {
      throw std::runtime_error(std::string("no child ") + name);
    }
    return *found;
  }
  void TearDown() override { window.reset(); }

  RecordingDesktopFiles files;
  std::unique_ptr<app::editor::EditorWindow> window;
};

}  // namespace textorra::testing
