#pragma once

// The application controller over fakes of every service, in virtual time: the fixture of
// the controller's tests. The snippet file is written by start(), which builds the
// controller.

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controller/AppController.h"
#include "core/store/KeychainStore.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/input/fake/FakeHotkeyRegistrar.h"
#include "platform/screens/fake/FakeScreens.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "tests/app/controller/ControllerFakes.h"
#include "tests/app/controller/FormPanelWidgets.h"
#include "tests/core/assistant/FakeTavoTransport.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::testing {

inline const platform::RunningApplication kEditor{42, "org.example.Editor", "Editor", 4201};

// An entry titled "Titel <id>".
inline Snippet entry(std::string id, std::string value, ProtectionLevel protection = {},
                     std::optional<std::string> group = std::nullopt) {
  return Snippet(
      id, "Titel " + id, {}, std::nullopt, std::move(group), std::move(value),
      protection != ProtectionLevel::normal,
      protection == ProtectionLevel::keychain ? SnippetStorage::keychain : SnippetStorage::file);
}

class ControllerFixture : public ::testing::Test {
 protected:
  // Form reads and key reads still waiting end first: a task left suspended holds its
  // memory.
  void TearDown() override { settle(); }

  // Writes the snippet file, builds the controller over it, with the editor in front, and
  // lets the file's load finish.
  void start(std::vector<Snippet> snippets, std::vector<SnippetGroup> groups = {}) {
    startLoading(std::move(snippets), std::move(groups));
    finishLoading();
  }

  // As start(), but the load stays on the (manual) executor until finishLoading().
  void startLoading(std::vector<Snippet> snippets, std::vector<SnippetGroup> groups = {}) {
    controller.reset();
    std::ofstream(folder / "snippets.json")
        << SnippetDocument{std::move(groups), std::move(snippets)}.encoded();
    screens.all = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}};
    workspace.setFrontmost(kEditor);
    controller = std::make_unique<app::AppController>(app::AppControllerServices{
        folder / "snippets.json",
        folder / "usage.json",
        countingKeychain,
        watcher,
        scheduler,
        clock,
        random,
        defaults,
        pasteboard,
        keys,
        hotkeys,
        workspace,
        screens,
        accessibility,
        browsers,
        context,
        windows,
        [this](const std::string& message) { toasts.push_back(message); },
        transport,
        executor,
        executor,
        &ownFields});
  }

  // Reads and parses the file on the executor and publishes it, without moving time.
  void finishLoading() {
    ASSERT_EQ(executor.pendingCount(), 1U) << "the file's load is the only background work";
    executor.runAll();
    scheduler.runDue();
  }

  // Runs background work and everything due, moving virtual time on until nothing waits.
  void settle() {
    for (int round = 0; round < 100 && (executor.runAll() > 0 || scheduler.runUntilIdle() > 0);
         ++round) {
    }
  }

  // A key in the keyring and the user's consent: the assistant may be asked.
  void allowAssistant() {
    keychain.items[{KeychainStore::apiKey.service, KeychainStore::apiKey.account}] = "sk-test";
    controller->settings().tavoConsentDate.set(1000.0);
  }

  // How often the assistant's key was read from the keyring.
  int apiKeyReads() const {
    return countingKeychain.readsOf(KeychainStore::apiKey.service, KeychainStore::apiKey.account);
  }

  std::int64_t uses(const std::string& id) {
    const auto& entries = controller->usage().entries();
    const auto found = entries.find(id);
    return found == entries.end() ? 0 : found->second.count;
  }

  TempFolder folder;
  FakeKeychainBackend keychain;
  CountingKeychain countingKeychain{keychain};
  FakeFileWatcher watcher;
  ManualScheduler scheduler;
  ManualClock clock{scheduler, 800'000'000};
  CountingRandomSource random;
  FakeDefaultsStore defaults;
  FakePasteboard pasteboard;
  platform::FakeAccessibility accessibility;
  platform::FakeWorkspace workspace;
  PastingApplication keys{pasteboard, accessibility, workspace};
  platform::FakeHotkeyRegistrar hotkeys;
  platform::FakeScreens screens;
  NoBrowsers browsers;
  FakeContextSource context;
  FakeOwnFields ownFields;
  RecordingActivationPolicy policy;
  app::AppWindows windows{policy, scheduler};
  std::vector<std::string> toasts;
  FakeTavoTransport transport;
  ManualExecutor executor;
  std::unique_ptr<app::AppController> controller;
};

}  // namespace textorra::testing
