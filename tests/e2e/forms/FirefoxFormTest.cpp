// The form reader and the form filler against web forms in Firefox ESR, served from a
// loopback server: the fields of the page that it does not hide are read, also those
// scrolled out of view, and filled through the clipboard.
#include <QCoroTask>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e/forms/FormDesk.h"
#include "tests/fixtures/webpage/FirefoxPage.h"

namespace textorra::app {
namespace {

using platform::RunningApplication;
using ::testing::ElementsAre;

constexpr int kStartMs = 60000;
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

// The page's form, read from Firefox once it is in front.
class FirefoxForm : public FormDesk {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
  }

  // Reads the frontmost application's form until Firefox is in front and `complete` holds
  // for what was read (Firefox takes a while to start and builds the page's tree while it
  // loads). False when it never did.
  bool readUntil(const e2e::FirefoxPage& firefox,
                 const std::function<bool(const FormReader::Snapshot&)>& complete) {
    return QTest::qWaitFor(
        [&] {
          target = workspace.frontmostApplication();
          if (!target || target->processIdentifier != firefox.pid()) {
            return false;
          }
          snapshot = await(reader.read(*target, false, kPatient, {})).value_or(std::nullopt);
          return snapshot && complete(*snapshot);
        },
        kStartMs);
  }

  // Firefox goes on working on a long page for a second or two after its fields appear,
  // answering several times more slowly; a fill in that time can outrun its paste. Reads
  // the page again until three reads in a row take no longer than a quarter more than the
  // fastest one.
  bool settled(const e2e::FirefoxPage& firefox) {
    using Clock = std::chrono::steady_clock;
    double fastest = std::numeric_limits<double>::max();
    int steady = 0;
    return readUntil(firefox, [&](const FormReader::Snapshot&) {
      const auto start = Clock::now();
      static_cast<void>(await(reader.read(*target, false, kPatient, {})));
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      fastest = std::min(fastest, took);
      steady = took <= fastest * 1.25 ? steady + 1 : 0;
      return steady >= 3;
    });
  }

  std::string valueOf(const std::string& id) {
    const auto value = accessibility.copyAttribute(snapshot->elements.at(id), "AXValue");
    return value.ok() ? platform::valueAs<std::string>(*value.value).value_or("") : "";
  }

  std::optional<RunningApplication> target;
  std::optional<FormReader::Snapshot> snapshot;
};

TEST_F(FirefoxForm, ReadsOnlyTheVisibleFieldsOfThePageAndFillsThem) {
  e2e::FirefoxPage firefox(kPage);

  const auto labelsOf = [](const FormReader::Snapshot& read) {
    std::vector<std::string> labels;
    for (const FormField& field : read.form.fields) {
      labels.push_back(field.label.value_or("?") + "/" + field.section.value_or("?"));
    }
    return labels;
  };
  // Firefox builds the page's tree while it loads, and a loaded machine shows its parts
  // in no fixed order (a field before its label's text): the page is read once two reads
  // in a row agree.
  std::vector<std::string> labels;
  ASSERT_TRUE(readUntil(firefox, [&](const FormReader::Snapshot& read) {
    auto now = labelsOf(read);
    const bool settled = now.size() >= 4 && now == labels;
    labels = std::move(now);
    return settled;
  })) << "Firefox never showed the page";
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
      filler->fill({item("f0", "Jürgen Weiß", false), item("f1", "Schloßallee 3", false),
                    item("f2", "K-99", false), item("f3", "DE89 3704 0044 0532 0130 00", true)},
                   *target, ClipboardSwap(pasteboard)));
  ASSERT_TRUE(filled);
  EXPECT_THAT(*filled, ElementsAre("f0", "f1", "f3")) << "the read-only field was reached";

  EXPECT_EQ(valueOf("f0"), "Jürgen Weiß");
  EXPECT_EQ(valueOf("f1"), "Schloßallee 3");
  EXPECT_EQ(valueOf("f2"), "K-17");
  EXPECT_EQ(valueOf("f3"), "DE89 3704 0044 0532 0130 00");
  EXPECT_TRUE(QTest::qWaitFor([&] { return pasteboard.snapshot() == userItems; }, kFormTimeoutMs))
      << "the user's clipboard was not restored";
}

// Forty fields on a page three times as tall as the screen: those below the fold are read
// too, and filling one focuses it, which scrolls it into view.
TEST_F(FirefoxForm, ReadsAndFillsTheFieldsBelowTheFoldOfALongPage) {
  std::string html = R"(<!doctype html><html lang="de"><head><meta charset="utf-8">
<title>Anmeldung</title></head><body><form>)";
  for (std::size_t i = 1; i <= FormContext::maxFields; ++i) {
    const std::string n = std::to_string(i);
    html += "<p style=\"margin:0 0 60px\"><label for=\"f" + n + "\">Feld " + n +
            "</label> <input id=\"f" + n + "\"" + (i == 1 ? " autofocus" : "") + "></p>";
  }
  e2e::FirefoxPage firefox(html + "</form></body></html>");

  static_cast<void>(readUntil(firefox, [](const FormReader::Snapshot& read) {
    return read.form.fields.size() >= FormContext::maxFields;
  }));
  ASSERT_TRUE(snapshot) << "Firefox never showed the page";

  ASSERT_EQ(snapshot->form.fields.size(), 40u);
  ASSERT_TRUE(settled(firefox)) << "Firefox did not settle on the page";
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
      await(filler->fill({{"f39", snapshot->elements.at("f39"), "ganz unten", false}}, *target,
                         ClipboardSwap(pasteboard)));
  ASSERT_TRUE(filled);
  EXPECT_THAT(*filled, ElementsAre("f39"));
  EXPECT_EQ(valueOf("f39"), "ganz unten");
}

}  // namespace
}  // namespace textorra::app
