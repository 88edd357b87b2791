// The form reader and the form filler on the X11 desktop: AT-SPI, the X11 workspace, XTest
// strokes and the real clipboard, against the GTK form "Rechnungsadresse", with the user's
// clipboard held by another application.
#include <QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e/forms/FormDesk.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::app {
namespace {

using platform::RunningApplication;
using ::testing::ElementsAre;

const std::string kUserText = "vom Nutzer kopiert ✓";

class FormsEndToEnd : public FormDesk {
 protected:
  void SetUp() override { start({}); }

  void start(const e2e::FormFixture::Options& options) {
    ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
    form = std::make_unique<e2e::FormFixture>(options);
    ASSERT_TRUE(form->waitFor([](const e2e::FormFixture::State& state) {
      return state.active && state.focus == "Name";
    })) << "the form did not take the keyboard";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          target = workspace.frontmostApplication();
          return target && target->processIdentifier == form->pid();
        },
        kFormTimeoutMs))
        << "the form is not the frontmost application";
  }

  void TearDown() override {
    if (owner.state() != QProcess::NotRunning) {
      owner.kill();
      owner.waitForFinished();
    }
  }

  // Another application takes the clipboard with text and an image.
  void userCopies() {
    const auto before = pasteboard.changeCount();
    owner.start(TEXTORRA_CLIPBOARD_OWNER,
                {"text/plain", QByteArray::fromStdString(kUserText).toHex(), "image/png",
                 QByteArray("\x89PNG\r\n\x1a\n", 8).toHex()});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.readAllStandardOutput().contains("owned"); },
                                kFormTimeoutMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pasteboard.changeCount() != before; }, kFormTimeoutMs));
    userItems = pasteboard.snapshot();
  }

  std::unique_ptr<e2e::FormFixture> form;
  std::optional<RunningApplication> target;
  QProcess owner;
  std::vector<PasteboardItem> userItems;
};

std::optional<std::string> idOf(const FormReader::Snapshot& snapshot, const std::string& label) {
  for (const FormField& field : snapshot.form.fields) {
    if (field.label == label) {
      return field.id;
    }
  }
  return std::nullopt;
}

TEST_F(FormsEndToEnd, ReadsTheGtkFormAndFillsFourFieldsThroughTheClipboard) {
  form->setEditable("Firma", false);
  form->set("Straße", "Alte Straße 1");
  ASSERT_TRUE(form->waitFor(
      [](const auto& state) { return state.fields.at("Straße") == "Alte Straße 1"; }));

  // The budget is tested on fakes; the read here must not depend on the machine's load
  // (the sanitizer build runs this too).
  const auto snapshot = await(reader.read(*target, false, {2.0, 2000}, {}));
  ASSERT_TRUE(snapshot && *snapshot) << "no snapshot";
  const FormContext& read = (*snapshot)->form;
  EXPECT_EQ(read.windowTitle, "Rechnungsadresse");
  EXPECT_FALSE(read.wasCapped);
  std::vector<std::string> labels;
  for (const FormField& field : read.fields) {
    labels.push_back(field.label.value_or("?"));
  }
  // The password field is never listed.
  EXPECT_THAT(labels, ElementsAre("Name", "Firma", "Straße", "PLZ", "Ort", "IBAN", "Steuernummer",
                                  "E-Mail", "Bemerkungen"));
  ASSERT_EQ(read.fields.size(), 9u);
  EXPECT_EQ(read.fields[0].section, "Anschrift");
  EXPECT_EQ(read.fields[5].section, "Zahlung");
  EXPECT_EQ(read.fields[3].placeholder, "12345");
  EXPECT_EQ(read.fields[3].role, "AXTextField");
  EXPECT_EQ(read.fields[8].role, "AXTextArea");
  EXPECT_TRUE(read.fields[2].hasValue);
  EXPECT_FALSE(read.fields[0].hasValue);

  userCopies();
  const auto& elements = (*snapshot)->elements;
  const auto item = [&](const std::string& label, std::string text, bool concealed) {
    const std::string id = idOf(**snapshot, label).value_or("?");
    return FormFiller::Item{id, elements.at(id), std::move(text), concealed};
  };
  std::vector<FormFiller::Item> items{
      item("Name", "Jürgen Weiß", false),
      item("Firma", "Müller & Söhne GmbH", false),
      item("Straße", "Schloßstraße 5, Köln-Mülheim", false),
      item("IBAN", "DE89 3704 0044 0532 0130 00", true),
      item("Bemerkungen", "Bitte beim Empfang abgeben.", false),
  };
  const auto filled = await(filler->fill(std::move(items), *target, ClipboardSwap(pasteboard)));
  ASSERT_TRUE(filled);
  // The read-only field took the focus and Ctrl+V, but its text did not change.
  EXPECT_THAT(*filled, ElementsAre("f0", "f2", "f5", "f8"));

  ASSERT_TRUE(form->waitFor([](const auto& state) { return state.fields.at("IBAN") != ""; }));
  const auto state = form->state();
  EXPECT_EQ(state->fields.at("Name"), "Jürgen Weiß");
  EXPECT_EQ(state->fields.at("Firma"), "");
  EXPECT_EQ(state->fields.at("Straße"), "Schloßstraße 5, Köln-Mülheim");
  EXPECT_EQ(state->fields.at("IBAN"), "DE89 3704 0044 0532 0130 00");
  EXPECT_EQ(state->fields.at("Bemerkungen"), "Bitte beim Empfang abgeben.");
  EXPECT_EQ(state->fields.at("PLZ"), "");
  EXPECT_TRUE(QTest::qWaitFor([&] { return pasteboard.snapshot() == userItems; }, kFormTimeoutMs))
      << "the user's clipboard was not restored";
}

class GridFormEndToEnd : public FormsEndToEnd {
 protected:
  void SetUp() override { start({.toolkit = e2e::FormFixture::Toolkit::gtkGrid}); }
};

// GTK 3 lists the children of a grid to accessibility in reverse; the form is still read
// top to bottom and left to right within a row, and filled in that order.
TEST_F(GridFormEndToEnd, AGridFormIsReadAndFilledInReadingOrder) {
  const auto snapshot = await(reader.read(*target, false, {2.0, 2000}, {}));
  ASSERT_TRUE(snapshot && *snapshot) << "no snapshot";
  std::vector<std::string> fields;
  std::vector<FormFiller::Item> items;
  for (const FormField& field : (*snapshot)->form.fields) {
    const std::string label = field.label.value_or("?");
    fields.push_back(field.id + " " + label + "/" + field.section.value_or("-"));
    items.push_back({field.id, (*snapshot)->elements.at(field.id), label + " gefüllt", false});
  }
  EXPECT_THAT(fields, ElementsAre("f0 Name/Anschrift", "f1 Straße/Anschrift", "f2 PLZ/Anschrift",
                                  "f3 Ort/Anschrift", "f4 Steuernummer/Steuer"));

  const auto filled = await(filler->fill(std::move(items), *target, ClipboardSwap(pasteboard)));
  ASSERT_TRUE(filled);
  EXPECT_THAT(*filled, ElementsAre("f0", "f1", "f2", "f3", "f4"));
  ASSERT_TRUE(form->waitFor(
      [](const auto& state) { return state.fields.at("Steuernummer") == "Steuernummer gefüllt"; }));
  // Replacing a field's text may change it more than once.
  std::vector<std::string> edits = form->state()->edits;
  edits.erase(std::unique(edits.begin(), edits.end()), edits.end());
  EXPECT_THAT(edits, ElementsAre("Name", "Straße", "PLZ", "Ort", "Steuernummer"));
}

class Gtk4FormEndToEnd : public FormsEndToEnd {
 protected:
  void SetUp() override { start({.toolkit = e2e::FormFixture::Toolkit::gtk4}); }
};

// GTK 4 gives window coordinates for screen coordinates: its fields are placed by their
// window's origin, which a read of several fields works out once for all of them. Each
// lies where it lies when read alone.
TEST_F(Gtk4FormEndToEnd, FieldsReadTogetherLieWhereEachLiesReadAlone) {
  // GTK 4 tells its focus over accessibility a moment after taking it.
  platform::AXResult focused;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        focused = accessibility.copyAttribute(accessibility.application(form->pid()),
                                              "AXFocusedUIElement");
        return focused.ok();
      },
      kFormTimeoutMs));
  ASSERT_TRUE(focused.ok()) << "no focused field";
  // GTK 4 lists no subtree at once: the form's fields are found element by element.
  auto container = std::get<platform::AXElement>(*focused.value);
  for (int up = 0; up < 3; ++up) {
    const auto parent = accessibility.copyAttribute(container, "AXParent");
    ASSERT_TRUE(parent.ok());
    container = std::get<platform::AXElement>(*parent.value);
  }
  std::vector<platform::AXElement> fields;
  std::vector<std::pair<platform::AXElement, int>> open{{container, 0}};
  while (!open.empty()) {
    const auto [element, depth] = open.back();
    open.pop_back();
    const auto role = accessibility.copyAttribute(element, "AXRole");
    if (role.ok() && std::get<std::string>(*role.value) == "AXTextField") {
      fields.push_back(element);
    }
    const auto children = accessibility.copyAttribute(element, "AXChildren");
    if (depth < 8 && children.ok()) {
      for (const auto& child : std::get<std::vector<platform::AXElement>>(*children.value)) {
        open.emplace_back(child, depth + 1);
      }
    }
  }
  ASSERT_GE(fields.size(), 2u);
  const auto together = accessibility.copyAttributes(fields, {"AXRole", "AXFrame"});
  ASSERT_EQ(together.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    SCOPED_TRACE(i);
    const platform::AXResult alone = accessibility.copyAttribute(fields[i], "AXFrame");
    ASSERT_TRUE(alone.ok() && together[i][1].ok());
    EXPECT_EQ(std::get<platform::AXRect>(*together[i][1].value),
              std::get<platform::AXRect>(*alone.value));
  }
}

}  // namespace
}  // namespace textorra::app
