// The editor and the assistant's settings against a keyring that does not answer (the Secret
// Service stopped; a password manager holding a request while it asks the user to unlock does the
// same): moving a value into the keyring leaves the program answering, tells the user after a
// bounded wait, writes no file meanwhile, and saves once the keyring is back.
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <X11/keysym.h>
#include <gio/gio.h>
#include <signal.h>

#include "app/AppIdentity.h"
#include "core/store/KeychainStore.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "tests/e2e/support/SecretServiceProcess.h"
#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {
namespace {

// Both tests freeze the Secret Service with SIGSTOP just before the program has to store a value
// in the keyring, then use later starts of the program as a sign of life. They expect the timeout
// message within a bound, resume the service and save again. A keychain client of the test's own
// clears the item beforehand and reads it back at the end. Those calls stay outside the frozen
// stretch, since they need the same service to answer.
class KeyringRoad : public WalkRoad {};

TEST_F(KeyringRoad, MovingAValueIntoTheKeyringWhileItHangsFreezesNothing) {
  platform::SecretServiceKeychain keychain;
  const std::string service(app::snippetKeychainService());
  // An item left by an earlier run would satisfy the read at the end even if this run stored
  // nothing.
  keychain.remove(service, "konto");
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "konto", "title": "Konto", "value": "DE11 2222"},
    {"id": "ort", "title": "Ort", "value": "Köln"}]})");
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  ASSERT_TRUE(tabTo("Einträge"));
  // End moves to "Ort" and Home back to "Konto", so the selection really changes and the form
  // loads the first entry.
  press(XK_End);  // the first entry is current, but not chosen yet
  press(XK_Home);
  ASSERT_TRUE(waitForShown("Konto in the form", [](const auto& elements) {
    return std::any_of(elements.begin(), elements.end(), [](const ShownElement& element) {
      return element.title == "Titel" && element.value == "Konto";
    });
  }));
  ASSERT_TRUE(tabTo("Im Schlüsselbund"));
  // Taken before the switch is pressed, as the reference for the comparison during the hang.
  const std::string before = snippetFileText();

  const pid_t keyringDaemon = secretServiceProcess();
  ASSERT_GT(keyringDaemon, 0) << "no Secret Service on the session bus";
  // A stopped process stays alive and keeps its name on the bus, so requests to it go unanswered
  // instead of failing at once.
  ASSERT_EQ(::kill(keyringDaemon, SIGSTOP), 0);
  // A scope guard: a failed ASSERT leaves the test early, and the service must still be resumed
  // for whatever uses it next. The pointer is never dereferenced; it is only non-null because
  // unique_ptr skips its deleter for null.
  const std::unique_ptr<void, std::function<void(void*)>> resume(
      reinterpret_cast<void*>(1), [keyringDaemon](void*) { ::kill(keyringDaemon, SIGCONT); });
  press(XK_space);  // the value moves into the keyring
  QElapsedTimer waiting;
  waiting.start();
  // Past the autosave's delay: the save now waits for the keyring.
  QTest::qWait(1000);
  // A second clock, so the second spent in qWait does not count against the answer's 5 seconds.
  QElapsedTimer answering;
  answering.start();
  EXPECT_EQ(program.laterStart({"textorra://open?query=ort"}), 0) << "a later start is handed over";
  EXPECT_LT(answering.elapsed(), 5000) << "the program did not answer while the keyring hung";
  EXPECT_EQ(program.laterStart({"textorra://close"}), 0);

  EXPECT_TRUE(waitForText("Der Schlüsselbund hat nicht rechtzeitig geantwortet."));
  // Counted from the key press, so the wait above and both later starts are included. The bound
  // lies well below the 25 seconds D-Bus calls commonly wait by default.
  EXPECT_LT(waiting.elapsed(), 10000) << "the message waited for the bus's own timeout";
  EXPECT_EQ(snippetFileText(), before) << "no file while the keyring took nothing";
  // Gives the comparison above its meaning: the unchanged file still holds the value, so it was
  // not lost while the keyring hung.
  EXPECT_NE(before.find("DE11 2222"), std::string::npos);

  // Resumed here because the rest needs the keyring; the guard's second SIGCONT does nothing to a
  // running process.
  ASSERT_EQ(::kill(keyringDaemon, SIGCONT), 0);
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  chord({XK_Control_L, XK_s});
  EXPECT_TRUE(waitForFocusedWindow("Snippets bearbeiten – Alle Änderungen gespeichert"));
  EXPECT_TRUE(waitForNoText("Der Schlüsselbund hat nicht rechtzeitig geantwortet."));
  EXPECT_EQ(keychain.read(service, "konto").value, "DE11 2222");
  // Searches for the first group only, so even a part of the value left in the file would be
  // found.
  EXPECT_EQ(snippetFileText().find("DE11"), std::string::npos) << "the value stays out of the file";
  keychain.remove(service, "konto");
}

TEST_F(KeyringRoad, StoringTheAssistantKeyWhileTheKeyringHangsFreezesNothing) {
  platform::SecretServiceKeychain keychain;
  // Service and account come from the constant in KeychainStore, and the same pair is used to
  // clear, read and remove the item.
  const auto& item = KeychainStore::apiKey;
  keychain.remove(item.service, item.account);
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "ort", "title": "Ort", "value": "Köln"}]})");
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::settings));
  ASSERT_TRUE(waitForFocusedWindow("Einstellungen"));
  chord({XK_Control_L, XK_Tab});
  ASSERT_TRUE(waitForText("Einwilligung"));
  // Consent is given and shown as stored while the keyring still runs, so the key is the only
  // thing entered during the hang.
  ASSERT_TRUE(tabTo("Ich willige ein"));
  press(XK_space);
  ASSERT_TRUE(waitForText("Eingewilligt am"));
  ASSERT_TRUE(tabTo("Schlüssel"));

  const pid_t keyringDaemon = secretServiceProcess();
  ASSERT_GT(keyringDaemon, 0) << "no Secret Service on the session bus";
  ASSERT_EQ(::kill(keyringDaemon, SIGSTOP), 0);
  const std::unique_ptr<void, std::function<void(void*)>> resume(
      reinterpret_cast<void*>(1), [keyringDaemon](void*) { ::kill(keyringDaemon, SIGCONT); });
  type("sk-test");
  press(XK_Return);
  // No autosave delay here: Return submits the key, so both clocks start right after it.
  QElapsedTimer waiting;
  waiting.start();
  QElapsedTimer answering;
  answering.start();
  EXPECT_EQ(program.laterStart({"textorra://open?query=ort"}), 0) << "a later start is handed over";
  EXPECT_LT(answering.elapsed(), 5000) << "the program did not answer while the keyring hung";
  EXPECT_EQ(program.laterStart({"textorra://close"}), 0);
  EXPECT_TRUE(waitForText("Der Schlüsselbund hat nicht rechtzeitig geantwortet."));
  EXPECT_LT(waiting.elapsed(), 10000) << "the message waited for the bus's own timeout";

  ASSERT_EQ(::kill(keyringDaemon, SIGCONT), 0);
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::settings));
  ASSERT_TRUE(waitForFocusedWindow("Einstellungen"));
  // The key is not typed again; this save has to work with what was entered while the service was
  // stopped.
  ASSERT_TRUE(tabTo("Speichern"));
  press(XK_space);
  EXPECT_TRUE(waitForText("Gespeichert."));
  EXPECT_EQ(keychain.read(item.service, item.account).value, "sk-test");
  keychain.remove(item.service, item.account);
}

}  // namespace
}  // namespace textorra::e2e
