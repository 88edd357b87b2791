// The form reader and the form filler against web forms in Firefox ESR, served from a
// loopback server: the fields of the page that it does not hide are read, also those
// scrolled out of view, and filled through the clipboard.
#include <QCoroTask>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/forms/FormFiller.h"
#include "app/forms/FormReader.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/fixtures/webpage/FirefoxPage.h"

namespace textorra::app {
namespace {

using platform::RunningApplication;
using ::testing::ElementsAre;

constexpr int kStartMs = 60000;
constexpr int kTimeoutMs = 15000;
// The budget is tested on fakes; the page read here must not depend on the machine's load
// (the sanitizer build runs this too): a third of it goes to finding the page.
constexpr FormReader::Limits kPatient{6.0, 4000};

constexpr const char* kPage = R"(<!doctype html>
<html lang="de"><head><meta charset="utf-8"><title>Bestellung</title></head>
<body><form>
<h2>Lieferadresse</h2>
<p><label for="name">Name</label> <input id="name" autofocus></p>
<p><label for="street">Straße</label> <input id="street" placeholder="Musterweg 1"></p>
<p><label for="customer">Kundennummer</label> <input id="customer" value="K-17" readonly></p>
<p><label for="secret">Kennwort</label> <input id="secret" type="password"></p>
<p><label for="trap">Versteckt</label> <input id="trap" style="visibility:hidden"></p>
<h2>Zahlung</h2>
<p><label for="iban">IBAN</label> <input id="iban"></p>
</form></body></html>)";

template <class T>
std::optional<T> await(QCoro::Task<T> task) {
  std::optional<T> result;
  const auto body = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
  auto running = body();
  // A task still running afterwards shows as no result.
  static_cast<void>(QTest::qWaitFor([&] { return result.has_value(); }, kTimeoutMs));
  return result;
}

TEST(FirefoxForm, ReadsOnlyTheVisibleFieldsOfThePageAndFillsThem) {
  const auto keys = platform::XTestKeyStrokePoster::open();
  ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
  platform::AtspiAccessibility accessibility;
  platform::X11Workspace workspace;
  platform::ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  platform::QtScheduler scheduler;
  platform::ThreadPoolExecutor executor{2};
  platform::AccessibilityReads reads{accessibility, executor, scheduler};
  SystemClock clock;
  FormReader reader{reads, clock, getpid(), {}};
  FormFiller filler{reads, workspace, *keys, scheduler};
  e2e::FirefoxPage firefox(kPage);

  std::optional<RunningApplication> target;
  std::optional<FormReader::Snapshot> snapshot;
  // Firefox takes a while to start and to build the page's tree, the heading's text
  // included.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        target = workspace.frontmostApplication();
        if (!target || target->processIdentifier != firefox.pid()) {
          return false;
        }
        snapshot = await(reader.read(*target, false, kPatient, {})).value_or(std::nullopt);
        return snapshot && snapshot->form.fields.size() >= 4 &&
               snapshot->form.fields.front().section.has_value();
      },
      kStartMs))
      << "Firefox never showed the page";

  std::vector<std::string> labels;
  for (const FormField& field : snapshot->form.fields) {
    labels.push_back(field.label.value_or("?") + "/" + field.section.value_or("?"));
  }
  // No address field of the browser, no password, nothing hidden.
  EXPECT_THAT(labels, ElementsAre("Name/Lieferadresse", "Straße/Lieferadresse",
                                  "Kundennummer/Lieferadresse", "IBAN/Zahlung"));
  ASSERT_EQ(snapshot->form.fields.size(), 4u);
  EXPECT_EQ(snapshot->form.fields[1].placeholder, "Musterweg 1");
  EXPECT_TRUE(snapshot->form.fields[2].hasValue);

  pasteboard.write("vom Nutzer", false);
  const auto userItems = pasteboard.snapshot();
  const auto item = [&](const std::string& id, std::string text, bool concealed) {
    return FormFiller::Item{id, snapshot->elements.at(id), std::move(text), concealed};
  };
  const auto filled = await(
      filler.fill({item("f0", "Jürgen Weiß", false), item("f1", "Schloßallee 3", false),
                   item("f2", "K-99", false), item("f3", "DE89 3704 0044 0532 0130 00", true)},
                  *target, ClipboardSwap(pasteboard)));
  ASSERT_TRUE(filled);
  EXPECT_THAT(*filled, ElementsAre("f0", "f1", "f3")) << "the read-only field was reached";

  const auto valueOf = [&](const std::string& id) {
    const auto value = accessibility.copyAttribute(snapshot->elements.at(id), "AXValue");
    return value.ok() ? platform::valueAs<std::string>(*value.value).value_or("") : "";
  };
  EXPECT_EQ(valueOf("f0"), "Jürgen Weiß");
  EXPECT_EQ(valueOf("f1"), "Schloßallee 3");
  EXPECT_EQ(valueOf("f2"), "K-17");
  EXPECT_EQ(valueOf("f3"), "DE89 3704 0044 0532 0130 00");
  EXPECT_TRUE(QTest::qWaitFor([&] { return pasteboard.snapshot() == userItems; }, kTimeoutMs))
      << "the user's clipboard was not restored";
}

// Forty fields on a page three times as tall as the screen: those below the fold are read
// too, and filling one focuses it, which scrolls it into view.
TEST(FirefoxForm, ReadsAndFillsTheFieldsBelowTheFoldOfALongPage) {
  const auto keys = platform::XTestKeyStrokePoster::open();
  ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
  platform::AtspiAccessibility accessibility;
  platform::X11Workspace workspace;
  platform::ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  platform::QtScheduler scheduler;
  platform::ThreadPoolExecutor executor{2};
  platform::AccessibilityReads reads{accessibility, executor, scheduler};
  SystemClock clock;
  FormReader reader{reads, clock, getpid(), {}};
  FormFiller filler{reads, workspace, *keys, scheduler};
  std::string html = R"(<!doctype html><html lang="de"><head><meta charset="utf-8">
<title>Anmeldung</title></head><body><form>)";
  for (std::size_t i = 1; i <= FormContext::maxFields; ++i) {
    const std::string n = std::to_string(i);
    html += "<p style=\"margin:0 0 60px\"><label for=\"f" + n + "\">Feld " + n +
            "</label> <input id=\"f" + n + "\"" + (i == 1 ? " autofocus" : "") + "></p>";
  }
  e2e::FirefoxPage firefox(html + "</form></body></html>");

  std::optional<RunningApplication> target;
  std::optional<FormReader::Snapshot> snapshot;
  // Firefox builds the page's tree while it loads: read until all of it is there.
  static_cast<void>(QTest::qWaitFor(
      [&] {
        target = workspace.frontmostApplication();
        if (!target || target->processIdentifier != firefox.pid()) {
          return false;
        }
        snapshot = await(reader.read(*target, false, kPatient, {})).value_or(std::nullopt);
        return snapshot && snapshot->form.fields.size() >= FormContext::maxFields;
      },
      kStartMs));
  ASSERT_TRUE(snapshot) << "Firefox never showed the page";

  ASSERT_EQ(snapshot->form.fields.size(), 40u);
  EXPECT_FALSE(snapshot->form.wasCapped);
  EXPECT_EQ(snapshot->form.fields.front().label, "Feld 1");
  EXPECT_EQ(snapshot->form.fields.back().label, "Feld 40");
  const auto frame =
      accessibility.copyAttributes({snapshot->elements.at("f39")}, {"AXPosition"})[0][0];
  ASSERT_TRUE(frame.ok());
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  EXPECT_GT(platform::valueAs<platform::AXPoint>(*frame.value)->y, screenHeight)
      << "not below the fold";

  const auto filled =
      await(filler.fill({{"f39", snapshot->elements.at("f39"), "ganz unten", false}}, *target,
                        ClipboardSwap(pasteboard)));
  ASSERT_TRUE(filled);
  EXPECT_THAT(*filled, ElementsAre("f39"));
  const auto value = accessibility.copyAttribute(snapshot->elements.at("f39"), "AXValue");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(platform::valueAs<std::string>(*value.value), "ganz unten");
}

}  // namespace
}  // namespace textorra::app
