// The editor's keychain work off the main thread: a save hands its values to the keyring's
// executor and writes the file only once the keyring took them all; the form's read of a
// value arrives later. A keyring that does not answer ends in a message after a bounded
// wait, and nothing is written.

#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/store/KeyringAccess.h"
#include "tests/core/editor/EditorFixture.h"

namespace textorra::testing {
namespace {

// Refuses to store the values of the accounts named in `refused`.
class PickyKeychain final : public KeychainBackend {
 public:
  explicit PickyKeychain(FakeKeychainBackend& inner) : inner_(inner) {}
  KeychainRead read(std::string_view service, std::string_view account) override {
    return inner_.read(service, account);
  }
  KeychainStatus save(std::string_view service, std::string_view account,
                      std::string_view value) override {
    if (refused.contains(std::string(account))) {
      return {-1, "abgelehnt"};
    }
    return inner_.save(service, account, value);
  }
  KeychainStatus remove(std::string_view service, std::string_view account) override {
    return inner_.remove(service, account);
  }
  std::set<std::string> refused;

 private:
  FakeKeychainBackend& inner_;
};

constexpr std::string_view kTwoSecrets = R"({
  "version": 2,
  "snippets": [
    {"id": "pin", "title": "PIN", "storage": "keychain"},
    {"id": "tan", "title": "TAN", "storage": "keychain"},
    {"id": "iban", "title": "IBAN", "value": "DE00"}
  ]
})";

class EditorKeyringSaveTest : public EditorTest {
 protected:
  EditorKeyringSaveTest() {
    auto secrets = std::make_unique<KeychainSecretStore>(picky, std::string(kKeyringService));
    store = std::make_unique<SnippetStore>(file, std::move(secrets), watcher, scheduler);
  }

  void SetUp() override {
    writeFile(kTwoSecrets);
    store->load();
    model = std::make_unique<EditorModel>(*store, &access);
    before = fileBytes();
  }

  // The keyring's executor runs what it was handed; its answers reach the main thread.
  void keyringAnswers() {
    requests.runAll();
    scheduler.runDue();
  }

  PickyKeychain picky{keyring};
  ManualExecutor requests;
  KeyringAccess access{picky, requests, scheduler};
  std::string before;
};

TEST_F(EditorKeyringSaveTest, ValuesGoToTheKeyringFirstThenTheFileWithoutThem) {
  setValue("pin", "1234");
  setValue("iban", "DE11");
  model->save();
  EXPECT_TRUE(model->isWritingKeychain());
  EXPECT_EQ(requests.pendingCount(), 1u) << "asked off the main thread";
  EXPECT_EQ(fileBytes(), before) << "no file before the keyring took the values";
  EXPECT_TRUE(model->isDirty()) << "unsaved until the file is written";
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::unsaved());

  model->save();  // the autosave again while the first one waits: not started twice
  setValue("iban", "DE22");
  model->save();
  EXPECT_EQ(requests.pendingCount(), 1u);

  keyringAnswers();
  EXPECT_EQ(secret("pin"), "1234");
  EXPECT_FALSE(model->isWritingKeychain()) << "the follow-up save has no value to write";
  EXPECT_FALSE(model->isDirty());
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_THAT(fileBytes(), ::testing::HasSubstr("DE22"));
  EXPECT_THAT(fileBytes(), ::testing::Not(::testing::HasSubstr("1234")));
  EXPECT_EQ(entry("pin").value, "1234") << "the working copy keeps the value";
}

TEST_F(EditorKeyringSaveTest, ARefusedWriteWritesNoFileAndKeepsTheValuesWrittenBefore) {
  picky.refused = {"tan"};
  setValue("pin", "1234");
  setValue("tan", "5678");
  setValue("iban", "DE11");
  model->save();
  keyringAnswers();
  EXPECT_EQ(secret("pin"), "1234") << "written before the refusal: stays";
  EXPECT_EQ(secret("tan"), std::nullopt);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(model->saveStatus().kind, EditorSaveStatus::Kind::failed);
  EXPECT_THAT(model->saveStatus().message, ::testing::HasSubstr("Schlüsselbund"));
  EXPECT_TRUE(model->isDirty());

  picky.refused.clear();
  model->save();
  keyringAnswers();
  EXPECT_EQ(secret("tan"), "5678");
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_THAT(fileBytes(), ::testing::HasSubstr("DE11"));
}

TEST_F(EditorKeyringSaveTest, AKeyringThatDoesNotAnswerEndsTheSaveWithAMessageAndNoFile) {
  setValue("pin", "1234");
  setValue("iban", "DE11");
  model->save();
  scheduler.advance(KeyringAccess::defaultWaitSeconds - 0.1);
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::unsaved()) << "still waiting";
  scheduler.advance(0.2);
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::failed(std::string(KeyringAccess::noAnswer)));
  EXPECT_FALSE(model->isWritingKeychain());
  keyringAnswers();  // the late answer writes no file
  EXPECT_EQ(fileBytes(), before);
  EXPECT_TRUE(model->isDirty());

  model->save();  // the keyring answers again
  keyringAnswers();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_EQ(secret("pin"), "1234");
}

TEST_F(EditorKeyringSaveTest, TheStoresRefusalsComeBeforeTheKeyringIsAsked) {
  setValue("pin", "1234");
  writeFile(R"({"version": 2, "snippets": []})");  // another program, not reloaded yet
  model->save();
  EXPECT_EQ(requests.pendingCount(), 0u);
  EXPECT_EQ(model->saveStatus(),
            EditorSaveStatus::failed("snippets.json wurde inzwischen geändert. Bitte erneut "
                                     "versuchen."));
  EXPECT_EQ(secret("pin"), std::nullopt);
}

TEST_F(EditorKeyringSaveTest, AClearedValueIsRemovedOffTheMainThreadBeforeTheFileIsWritten) {
  setSecret("pin", "1234");
  model->loadSecretIfNeeded("pin");
  keyringAnswers();
  setValue("pin", "");
  setValue("iban", "DE11");
  model->save();
  EXPECT_EQ(secret("pin"), "1234");
  keyringAnswers();
  EXPECT_EQ(secret("pin"), std::nullopt);
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
}

TEST_F(EditorKeyringSaveTest, TheFormsReadArrivesLaterAndALateOneIsTold) {
  setSecret("pin", "1234");
  std::vector<std::string> ended;
  auto connection =
      model->secretReadEnded().connect([&](const std::string& id) { ended.push_back(id); });
  model->loadSecretIfNeeded("pin");
  model->loadSecretIfNeeded("pin");
  EXPECT_EQ(requests.pendingCount(), 1u);
  EXPECT_EQ(entry("pin").value, "");
  scheduler.advance(KeyringAccess::defaultWaitSeconds + 0.1);
  EXPECT_THAT(ended, ::testing::ElementsAre("pin"));
  EXPECT_TRUE(model->lateSecrets().contains("pin"));
  EXPECT_TRUE(model->unreadableSecrets().contains("pin")) << "cannot leave the keychain";
  keyringAnswers();
  EXPECT_EQ(entry("pin").value, "") << "a late answer fills nothing";

  model->loadSecretIfNeeded("pin");  // shown again: asked again
  keyringAnswers();
  EXPECT_EQ(entry("pin").value, "1234");
  EXPECT_FALSE(model->lateSecrets().contains("pin"));
  EXPECT_FALSE(model->isDirty());
}

// At quit nothing takes a later answer: the keychain gets its bounded wait there, and what
// it did not take goes to the side file.
TEST_F(EditorKeyringSaveTest, QuitWaitsForTheKeyringOnlyWithinItsBound) {
  KeyringAccess quick{picky, requests, scheduler, 0.05};
  model = std::make_unique<EditorModel>(*store, &quick);
  setValue("pin", "1234");
  setValue("iban", "DE11");
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  EXPECT_EQ(fileBytes(), before);
  requests.runAll();  // the stuck call ends after the quit

  struct Inline final : Executor {
    void execute(std::function<void()> work) override { work(); }
  } answering;
  KeyringAccess prompt{picky, answering, scheduler};
  model = std::make_unique<EditorModel>(*store, &prompt);
  setValue("tan", "5678");
  setValue("iban", "DE33");
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::saved);
  EXPECT_EQ(secret("tan"), "5678");
  EXPECT_THAT(fileBytes(), ::testing::HasSubstr("DE33"));
}

}  // namespace
}  // namespace textorra::testing
