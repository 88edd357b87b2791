#pragma once

// The application controller's real backends on the test desktop, shared by the
// controller's end-to-end tests: the keys through XTest, the global shortcuts, the keyring
// of the Secret Service, the clipboard, the workspace and the field reads over AT-SPI.

#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/context/ContextReader.h"
#include "app/controller/AppController.h"
#include "app/shell/ActivationPolicy.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/linux/X11HotkeyRegistrar.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/screens/linux/QtScreens.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/InotifyFileWatcher.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "platform/system/linux/SystemRandomSource.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/app/controller/ControllerFakes.h"
#include "tests/support/Fakes.h"

namespace textorra::e2e {

struct DesktopControllerBackends {
  // `executorThreads` run the blocking reads (keyring, field, form walk).
  explicit DesktopControllerBackends(int executorThreads) : executor(executorThreads) {}

  // The controller's services over these backends, with the snippet and usage files in
  // `folder`, every toast recorded in `toasts`, the keys posted through `keyPoster`, the
  // clipboard written through `clipboard` and the assistant asked through `tavoTransport`.
  app::AppControllerServices controllerServices(const std::filesystem::path& folder,
                                                platform::KeyStrokePoster& keyPoster,
                                                PasteboardLike& clipboard,
                                                TavoTransport& tavoTransport) {
    return app::AppControllerServices{
        folder / "snippets.json",
        folder / "usage.json",
        keychain,
        watcher,
        scheduler,
        clock,
        random,
        defaults,
        clipboard,
        keyPoster,
        *hotkeys,
        workspace,
        screens,
        accessibility,
        browsers,
        contextSource,
        windows,
        [this](const std::string& message) { toasts.push_back(message); },
        tavoTransport,
        executor,
        keyringRequests};
  }

  std::unique_ptr<platform::XTestKeyStrokePoster> keys = platform::XTestKeyStrokePoster::open();
  std::unique_ptr<platform::X11HotkeyRegistrar> hotkeys = platform::X11HotkeyRegistrar::open();
  platform::SecretServiceKeychain keychain;
  platform::ThreadPoolExecutor keyringRequests{1};
  platform::InotifyFileWatcher watcher;
  platform::QtScheduler scheduler;
  SystemClock clock;
  platform::SystemRandomSource random;
  testing::FakeDefaultsStore defaults;
  platform::ClipboardPasteboard systemPasteboard{*QGuiApplication::clipboard()};
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  platform::QtScreens screens;
  platform::AtspiAccessibility accessibility;
  testing::NoBrowsers browsers;
  platform::ThreadPoolExecutor executor;
  app::ContextReader reader{accessibility, clock, getpid()};
  app::ReaderContextSource contextSource{reader, executor, scheduler};
  app::DesktopActivationPolicy policy;
  app::AppWindows windows{policy, scheduler};
  std::vector<std::string> toasts;
};

}  // namespace textorra::e2e
