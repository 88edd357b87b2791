/*
 * Tests the settings for Tavo's consent, key and on/off switch, first on the model and then
 * through the Qt view. The switch can act only with both consent and a stored key, and its stored
 * value outlives a withdrawn consent. The key lives in a fake keyring that can be told to fail,
 * consent and switch live in the settings. The model keeps what its last read of the keyring told
 * it, so a key put there directly needs a refresh(). With a KeyringAccess the model works by
 * queued requests, which the last test steps by hand.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/ConsentDate.h"
#include "app/settings/TavoSettingsView.h"
#include "app/shell/AppLook.h"
#include "core/store/KeychainStore.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

using testing::namedChild;

// Seconds since 2001-01-01 00:00 UTC: 9481 days are 819158400, plus 33300 for 09:15.
constexpr double kDecember17 = 819191700.0;  // 2026-12-17 09:15 UTC

class TavoSettingsTest : public ::testing::Test {
 protected:
  std::optional<std::string> storedKey() const {
    return keychain.stored(KeychainStore::apiKey.service, KeychainStore::apiKey.account);
  }
  void storeKey(const std::string& key) {
    keychain.items[{KeychainStore::apiKey.service, KeychainStore::apiKey.account}] = key;
  }

  testing::FakeDefaultsStore defaults;
  AppSettings settings{defaults};
  testing::FakeKeychainBackend keychain;
  testing::ManualScheduler scheduler;
  testing::ManualClock clock{scheduler, kDecember17};
  // No KeyringAccess is passed, so saves and removals are settled when the call returns. Built
  // last because it takes the settings, keyring and clock above.
  TavoSettingsModel model{settings, keychain, clock, "Europe/Berlin"};
};

TEST_F(TavoSettingsTest, TheConsentDateIsGermanDateThenTime) {
  // Berlin is one hour ahead of UTC in winter, so 09:15 becomes 10:15. The second value is 9314
  // days and 79500 seconds, 22:05 UTC on 3 July 2026; two hours of summer time carry it past
  // midnight to 4 July.
  EXPECT_EQ(consentDateText(kDecember17, "Europe/Berlin"), "17.12.2026, 10:15");
  // Summer time, and a day that differs from the UTC one.
  EXPECT_EQ(consentDateText(804809100.0, "Europe/Berlin"), "04.07.2026, 00:05");
}

TEST_F(TavoSettingsTest, ConsentIsStoredAndWithdrawnWithoutTouchingKeyOrSwitch) {
  storeKey("sk-1");
  settings.tavoEnabled.set(false);
  model.refresh();
  // The key is already stored, yet the hint starts with consent: it is looked at before the key.
  EXPECT_EQ(model.toggleHint(), "Erst einwilligen, dann den Schlüssel eintragen.");
  EXPECT_FALSE(model.canSwitch());

  model.giveConsent();
  EXPECT_EQ(*settings.tavoConsentDate, kDecember17);
  EXPECT_EQ(model.consentText(), "Eingewilligt am 17.12.2026, 10:15");
  EXPECT_TRUE(model.canSwitch());
  EXPECT_EQ(model.toggleHint(),
            "Ausgeschaltet: Die Auswahl sortiert nur nach Stichworten und zuletzt Benutztem.");
  model.setSuggestionsEnabled(true);
  EXPECT_EQ(model.toggleHint(), "Tavo sortiert die Auswahl nach dem Feld, in dem du gerade bist.");

  model.withdrawConsent();
  EXPECT_EQ(model.consentText(), std::nullopt);
  // Withdrawing deletes the entry instead of writing a zero date, so having no consent stays
  // distinct from having a date.
  EXPECT_FALSE(defaults.values.contains(AppSettings::kTavoConsentDateKey));
  EXPECT_EQ(storedKey(), "sk-1");
  // The switch value is left at true while canSwitch() is false; that is what lets the second
  // consent restore the earlier hint.
  EXPECT_TRUE(*settings.tavoEnabled);
  EXPECT_FALSE(model.canSwitch());
  // Given again: the earlier switch state and its line come back.
  model.giveConsent();
  EXPECT_EQ(model.toggleHint(), "Tavo sortiert die Auswahl nach dem Feld, in dem du gerade bist.");
}

TEST_F(TavoSettingsTest, SavingTrimsReplacesAndReadsTheKeyringAgainAfterAFailure) {
  // Blank input trims to nothing and is not saved: false comes back, but without a failure
  // message.
  EXPECT_FALSE(model.save(" \t\n"));
  EXPECT_EQ(model.status(), "");
  EXPECT_EQ(storedKey(), std::nullopt);

  EXPECT_TRUE(model.save("  sk-first \n"));
  EXPECT_EQ(storedKey(), "sk-first");
  EXPECT_TRUE(model.hasKey());
  EXPECT_EQ(model.status(), "Gespeichert.");
  EXPECT_TRUE(model.save("sk-second"));
  EXPECT_EQ(storedKey(), "sk-second");

  // A failed save keeps the old key, and the model says so from the keyring.
  keychain.failSaves = true;
  EXPECT_FALSE(model.save("sk-third"));
  EXPECT_EQ(model.status(), "Konnte nicht im Schlüsselbund gespeichert werden.");
  EXPECT_TRUE(model.hasKey());
  // Without an earlier key the keyring says there is none.
  keychain.items.clear();
  // The same failure as above, but hasKey() turns false because the answer is read from the
  // keyring and not remembered from before.
  EXPECT_FALSE(model.save("sk-third"));
  EXPECT_FALSE(model.hasKey());
}

TEST_F(TavoSettingsTest, AFailedRemovalIsReportedAndTheKeyringReadAgain) {
  storeKey("sk-1");
  model.refresh();
  keychain.failRemovals = true;
  model.remove();
  EXPECT_EQ(model.status(), "Konnte nicht aus dem Schlüsselbund entfernt werden.");
  EXPECT_TRUE(model.hasKey());

  keychain.failRemovals = false;
  model.remove();
  EXPECT_EQ(model.status(), "Schlüssel entfernt.");
  EXPECT_FALSE(model.hasKey());
  EXPECT_EQ(storedKey(), std::nullopt);
}

TEST_F(TavoSettingsTest, ALockedKeyringIsAFailureNotAMissingKey) {
  storeKey("sk-1");
  keychain.failReads = true;
  model.refresh();
  // The key is there but cannot be read, so hasKey() alone would look like a missing key; the
  // status carries the difference.
  EXPECT_FALSE(model.hasKey());
  EXPECT_EQ(model.status(), "Der Schlüsselbund ist gesperrt oder nicht erreichbar.");

  // Unlocked: the next appearance finds the key, and the message goes.
  keychain.failReads = false;
  model.refresh();
  EXPECT_TRUE(model.hasKey());
  EXPECT_EQ(model.status(), "");

  // An empty stored text counts as no key, without a message.
  storeKey("");
  model.refresh();
  EXPECT_FALSE(model.hasKey());
  EXPECT_EQ(model.status(), "");
}

// Every text a widget of `root` shows or hands to a screen reader.
QStringList visibleTexts(QWidget& root) {
  QStringList texts;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    texts << widget->accessibleName() << widget->toolTip();
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      // text() gives the real content even when displayText() shows only mask characters, so a key
      // hidden behind the mask would still be found.
      texts << field->text() << field->placeholderText() << field->displayText();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      texts << label->text();
    }
  }
  return texts;
}

TEST_F(TavoSettingsTest, TheViewFollowsConsentAndKeyAndNeverHoldsAStoredKey) {
  TavoSettingsView view(model);
  // isVisible() is true only when the ancestors are shown too, so the view has to be shown before
  // the checks.
  view.show();
  EXPECT_TRUE(namedChild<QLabel>(view, "consentText")
                  .text()
                  .contains(QStringLiteral("in Firefox, Chrome und Chromium")));
  EXPECT_FALSE(namedChild<QGroupBox>(view, "keySection").isEnabled());
  EXPECT_FALSE(namedChild<QCheckBox>(view, "suggestionsToggle").isEnabled());
  EXPECT_EQ(namedChild<QLabel>(view, "suggestionsHint").text(),
            QStringLiteral("Erst einwilligen, dann den Schlüssel eintragen."));
  EXPECT_TRUE(namedChild<QLabel>(view, "noConsent").isVisible());

  namedChild<QPushButton>(view, "consentButton").click();
  EXPECT_TRUE(namedChild<QGroupBox>(view, "keySection").isEnabled());
  EXPECT_EQ(namedChild<QLabel>(view, "consentGiven").text(),
            QStringLiteral("Eingewilligt am 17.12.2026, 10:15"));
  EXPECT_TRUE(namedChild<QPushButton>(view, "withdrawButton").isVisible());
  EXPECT_FALSE(namedChild<QCheckBox>(view, "suggestionsToggle").isEnabled());
  EXPECT_EQ(namedChild<QLabel>(view, "suggestionsHint").text(),
            QStringLiteral("Trag zuerst deinen TypeSafe-Schlüssel ein."));

  // Blank: "Speichern" stays off and Return changes nothing.
  QTest::keyClicks(&namedChild<QLineEdit>(view, "keyField"), QStringLiteral("   "));
  EXPECT_FALSE(namedChild<QPushButton>(view, "saveKeyButton").isEnabled());
  QTest::keyClick(&namedChild<QLineEdit>(view, "keyField"), Qt::Key_Return);
  EXPECT_EQ(namedChild<QLabel>(view, "keyStatus").text(), QString());

  // The three blanks are still in the field after Return. The new text has blanks around it as
  // well, which the save must strip.
  namedChild<QLineEdit>(view, "keyField").clear();
  QTest::keyClicks(&namedChild<QLineEdit>(view, "keyField"), QStringLiteral(" sk-geheim-4711 "));
  QTest::keyClick(&namedChild<QLineEdit>(view, "keyField"), Qt::Key_Return);
  EXPECT_EQ(storedKey(), "sk-geheim-4711");
  EXPECT_EQ(namedChild<QLabel>(view, "keyStatus").text(), QStringLiteral("Gespeichert."));
  EXPECT_TRUE(namedChild<QPushButton>(view, "removeKeyButton").isVisible());
  EXPECT_TRUE(namedChild<QCheckBox>(view, "suggestionsToggle").isEnabled());
  // The field must be empty by now, not just masked, since visibleTexts() reads text() too.
  EXPECT_FALSE(visibleTexts(view).join('\n').contains(QStringLiteral("sk-geheim")));

  // Shown again: still only the mask.
  view.hide();
  view.show();
  EXPECT_TRUE(namedChild<QPushButton>(view, "removeKeyButton").isVisible());
  EXPECT_FALSE(visibleTexts(view).join('\n').contains(QStringLiteral("sk-geheim")));

  namedChild<QPushButton>(view, "removeKeyButton").click();
  EXPECT_EQ(namedChild<QLabel>(view, "keyStatus").text(), QStringLiteral("Schlüssel entfernt."));
  EXPECT_FALSE(namedChild<QPushButton>(view, "removeKeyButton").isVisible());
  EXPECT_FALSE(namedChild<QCheckBox>(view, "suggestionsToggle").isEnabled());

  // Withdrawn: the whole key section goes off again.
  namedChild<QPushButton>(view, "withdrawButton").click();
  EXPECT_FALSE(namedChild<QGroupBox>(view, "keySection").isEnabled());
  EXPECT_TRUE(namedChild<QPushButton>(view, "consentButton").isVisible());
}

TEST_F(TavoSettingsTest, AFailedSaveInTheViewKeepsTheTypedTextForAnotherTry) {
  // Consent is set before the view exists, so the key section is enabled from the start; a
  // disabled field would take no typing.
  settings.tavoConsentDate.set(kDecember17);
  TavoSettingsView view(model);
  view.show();
  keychain.failSaves = true;
  QTest::keyClicks(&namedChild<QLineEdit>(view, "keyField"), QStringLiteral("sk-1"));
  namedChild<QPushButton>(view, "saveKeyButton").click();
  EXPECT_EQ(namedChild<QLabel>(view, "keyStatus").text(),
            QStringLiteral("Konnte nicht im Schlüsselbund gespeichert werden."));
  EXPECT_EQ(namedChild<QLineEdit>(view, "keyField").text(), QStringLiteral("sk-1"));
  EXPECT_FALSE(namedChild<QPushButton>(view, "removeKeyButton").isVisible());
}

TEST_F(TavoSettingsTest, ASwitchThatCannotActShowsOffAndKeepsItsStoredValue) {
  settings.tavoEnabled.set(true);
  TavoSettingsView view(model);
  view.show();
  EXPECT_FALSE(namedChild<QCheckBox>(view, "suggestionsToggle").isEnabled());
  EXPECT_FALSE(namedChild<QCheckBox>(view, "suggestionsToggle").isChecked())
      << "ticked and disabled at once";
  // Showing the box as off must not write through to the setting, or the user's choice would be
  // lost.
  EXPECT_TRUE(*settings.tavoEnabled);

  namedChild<QPushButton>(view, "consentButton").click();
  QTest::keyClicks(&namedChild<QLineEdit>(view, "keyField"), QStringLiteral("sk-4711"));
  namedChild<QPushButton>(view, "saveKeyButton").click();
  EXPECT_TRUE(namedChild<QCheckBox>(view, "suggestionsToggle").isEnabled());
  // Nobody clicked the box: the tick comes back from the stored value once consent and key are
  // there.
  EXPECT_TRUE(namedChild<QCheckBox>(view, "suggestionsToggle").isChecked());
}

TEST_F(TavoSettingsTest, InTheOnboardingTheConsentTextIsWholeAndReturnIsLeftToTheFooter) {
  struct Case {
    TavoSettingsView::Placement placement;
    int scrollAreas;
    bool consentIsDefault;
  };
  for (const Case& c : {Case{TavoSettingsView::Placement::settingsTab, 1, true},
                        Case{TavoSettingsView::Placement::onboardingStep, 0, false}}) {
    SCOPED_TRACE(static_cast<int>(c.placement));
    TavoSettingsView view(model, nullptr, c.placement);
    view.show();
    EXPECT_EQ(view.findChildren<QAbstractScrollArea*>().size(), c.scrollAreas);
    EXPECT_EQ(namedChild<QPushButton>(view, "consentButton").isDefault(), c.consentIsDefault);
    // The privacy link is reached by Tab in both.
    const auto labels = view.findChildren<QLabel*>();
    const auto privacy = std::find_if(labels.begin(), labels.end(), [](QLabel* label) {
      return label->accessibleName() == QStringLiteral("Datenschutzerklärung lesen");
    });
    ASSERT_NE(privacy, labels.end());
    // Both are needed: the focus policy lets Tab reach the label, the interaction flag lets the
    // keyboard open its link.
    EXPECT_TRUE((*privacy)->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE((*privacy)->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
  }
}

// In the settings the consent scrolls: Tab stops on it for the arrow keys, and the focus
// ring shows around it while it has the keyboard.
// The pressed button goes away: the keyboard goes on to what comes next, not to the
// window's first control.
TEST_F(TavoSettingsTest, ConsentByKeyboardGoesOnToTheKeyAndWithdrawingBackToTheConsent) {
  TavoSettingsView view(model, nullptr, TavoSettingsView::Placement::settingsTab);
  view.show();
  view.activateWindow();
  // focusWidget() is null while no window of the application is active, so the test waits and
  // stops here if activation fails.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  auto& consent = namedChild<QPushButton>(view, "consentButton");
  consent.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&consent, Qt::Key_Space);
  ASSERT_TRUE(model.hasConsent());
  // Qt moves the focus on by itself when a focused widget is hidden, so the view has to steer it
  // to the field.
  EXPECT_EQ(QApplication::focusWidget(), &namedChild<QLineEdit>(view, "keyField"));

  auto& withdraw = namedChild<QPushButton>(view, "withdrawButton");
  withdraw.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&withdraw, Qt::Key_Space);
  ASSERT_FALSE(model.hasConsent());
  EXPECT_EQ(QApplication::focusWidget(), &consent);
}

TEST_F(TavoSettingsTest, TheScrollingConsentShowsTheFocusRingWhileItHasTheKeyboard) {
  TavoSettingsView view(model, nullptr, TavoSettingsView::Placement::settingsTab);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  auto* consent = view.findChild<QAbstractScrollArea*>();
  ASSERT_NE(consent, nullptr);
  EXPECT_TRUE(consent->focusPolicy() & Qt::TabFocus);
  const QColor ring = appLook::focusRing(consent->palette());
  // A pixel of the band on each side of the text.
  const auto sides = [&] {
    const QImage image = consent->grab().toImage();
    const QRect text = consent->viewport()->geometry();
    const QPoint middle = text.center();
    // Points just outside the viewport, in the order left, top, right, bottom. QRect::right() is
    // left + width - 1, so with left 2 and width 100 the last text column is 101 and the band
    // starts at 102.
    return std::vector<QColor>{image.pixelColor(text.left() - 1, middle.y()),
                               image.pixelColor(middle.x(), text.top() - 1),
                               image.pixelColor(text.right() + 1, middle.y()),
                               image.pixelColor(middle.x(), text.bottom() + 1)};
  };

  // Puts the focus elsewhere first, since the consent may already have it when the window opens.
  namedChild<QPushButton>(view, "consentButton").setFocus();
  for (const QColor& side : sides()) {
    EXPECT_NE(side, ring) << "no ring without the keyboard";
  }
  consent->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(consent->hasFocus());
  EXPECT_EQ(sides(), std::vector<QColor>(4, ring)) << "left, top, right, bottom";
}

// The keyring is asked off the main thread: the tab shows the answers when they come, and
// one that does not answer within the bound leaves what was known and says so.
TEST_F(TavoSettingsTest, TheKeyringIsAskedOffTheMainThreadWithABoundedWait) {
  // Holds the requests until runAll(), which plays the part of the other thread; nothing reaches
  // the keyring before that.
  testing::ManualExecutor requests;
  KeyringAccess access{keychain, requests, scheduler};
  TavoSettingsModel later{settings, keychain, clock, "Europe/Berlin", &access};
  int cleared = 0;
  const Connection clearing = later.keyStored.connect([&] { ++cleared; });
  // Two steps in this order: runAll() does the keyring work, then runDue() delivers its result to
  // the model. Without the second the model would still wait.
  const auto answer = [&] {
    requests.runAll();
    scheduler.runDue();
  };

  storeKey("");  // an empty stored text is no key
  later.refresh();
  answer();
  EXPECT_FALSE(later.hasKey());
  storeKey("sk-1");
  later.refresh();
  EXPECT_FALSE(later.hasKey()) << "not before the keyring answered";
  answer();
  EXPECT_TRUE(later.hasKey());

  // False here means not stored yet, not failed: the outcome comes later through status() and
  // keyStored.
  EXPECT_FALSE(later.save(" sk-2 "));
  EXPECT_TRUE(later.isBusy());
  later.save("sk-3");  // a second one while the first waits is not started
  later.remove();
  // The save of sk-3 and the removal were dropped, not queued; otherwise answer() would end with
  // no key instead of sk-2.
  EXPECT_EQ(requests.pendingCount(), 1u);
  EXPECT_EQ(storedKey(), "sk-1");
  answer();
  EXPECT_EQ(storedKey(), "sk-2");
  EXPECT_EQ(later.status(), TavoSettingsModel::kSaved);
  // keyStored fired once, for sk-2; on a failed save it stays silent so that a view keeps the
  // typed text.
  EXPECT_EQ(cleared, 1);

  keychain.failSaves = true;
  later.save("sk-4");
  answer();
  EXPECT_EQ(later.status(), TavoSettingsModel::kSaveFailed);
  EXPECT_TRUE(later.hasKey()) << "the old key is still there";
  EXPECT_EQ(cleared, 1) << "the field keeps what was typed";

  // A keyring that does not answer.
  keychain.failSaves = false;
  later.remove();
  // The removal is still queued and runAll() has not been called. Moving 0.1 s past the bound lets
  // the wait run out.
  scheduler.advance(KeyringAccess::defaultWaitSeconds + 0.1);
  EXPECT_EQ(later.status(), KeyringAccess::noAnswer);
  EXPECT_TRUE(later.hasKey());
  EXPECT_FALSE(later.isBusy()) << "the user may try again";
  later.refresh();
  scheduler.advance(KeyringAccess::defaultWaitSeconds + 0.1);
  EXPECT_EQ(later.status(), KeyringAccess::noAnswer);
  answer();  // late answers change nothing
  // The late removal has run and the key is gone from the keyring, yet hasKey() stays true: an
  // answer after the bound is ignored.
  EXPECT_TRUE(later.hasKey());
  EXPECT_EQ(storedKey(), std::nullopt) << "the late removal itself still went through";
}

}  // namespace
}  // namespace textorra::app
