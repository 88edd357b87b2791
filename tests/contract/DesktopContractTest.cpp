// The contracts against the real backends in the desktop session: the GTK and the Qt form
// windows read through AT-SPI, and the X11 clipboard with xclip as the other application.
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "tests/contract/AccessibilityContract.h"
#include "tests/contract/PasteboardContract.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/platform/system/EventLoopPolling.h"

namespace textorra::contract {
namespace {

using e2e::FormFixture;

// A form window driven through the fixture and read through AT-SPI. Commands are confirmed by the
// state the fixture reports, not through the accessibility tree, so the side under test does not
// vouch for itself.
class RealForm final : public FormUnderTest {
 public:
  explicit RealForm(FormFixture::Toolkit toolkit) : form_(FormFixture::Options{toolkit}) {
    // The contract starts with the focus on "Name", so the constructor waits for it. ASSERT macros
    // cannot be used in a constructor, hence the recorded failure.
    if (!form_.waitFor([](const FormFixture::State& s) { return s.active && s.focus == "Name"; })) {
      ADD_FAILURE() << "the form window never became active";
    }
  }

  platform::Accessibility& ax() override { return ax_; }
  platform::AXElement application() override { return ax_.application(form_.pid()); }

  void set(const std::string& field, const std::string& text) override {
    form_.set(field, text);
    EXPECT_TRUE(form_.waitFor([&](const auto& s) { return s.fields.at(field) == text; }));
  }
  void focus(const std::string& field) override {
    form_.focus(field);
    EXPECT_TRUE(form_.waitFor([&](const auto& s) { return s.focus == field; }));
  }
  void placeCaret(const std::string& field, int offset) override {
    form_.placeCaret(field, offset);
  }
  std::optional<std::string> focusedField() override {
    const auto state = form_.state();
    // No state and no focused field both give nullopt.
    return state ? state->focus : std::nullopt;
  }
  bool eventually(const std::function<bool()>& condition) override {
    return e2e::eventually(condition);
  }

 private:
  // Declared before ax_, so the window is still there while the reader is destroyed.
  FormFixture form_;
  platform::AtspiAccessibility ax_;
};

// The windows open only when make() is called in SetUp(), one per test, not when the parameters
// are registered.
INSTANTIATE_TEST_SUITE_P(
    Desktop, AccessibilityContract,
    ::testing::Values(
        FormKind{"Gtk", [] { return std::make_unique<RealForm>(FormFixture::Toolkit::gtk); }},
        FormKind{"QtWidgets", [] { return std::make_unique<RealForm>(FormFixture::Toolkit::qt); }}),
    formKindName);

// The X11 clipboard; xclip is the other application, owning the clipboard until someone
// takes it back.
class X11Clipboard final : public ClipboardUnderTest {
 public:
  ~X11Clipboard() override {
    // Taking the clipboard back makes xclip exit. Events have to run meanwhile so that the change
    // of owner and the end of the process are noticed; if it does not exit in time, it is killed,
    // so that no QProcess is destroyed while running.
    pasteboard_.restore({});
    if (other_.state() != QProcess::NotRunning && !textorra::testing::runEventsUntil([&] {
          return other_.state() == QProcess::NotRunning;
        })) {
      other_.kill();
      other_.waitForFinished();
    }
  }

  PasteboardLike& pasteboard() override { return pasteboard_; }

  void anotherApplicationCopies(const PasteboardItem& item) override {
    ASSERT_EQ(item.size(), 1u) << "xclip offers one type";
    const auto& [type, bytes] = *item.begin();
    // Read before xclip starts; read later, it could already include the change, and the wait
    // below would then miss it.
    const auto before = pasteboard_.changeCount();
    // With -quiet xclip stays in the foreground instead of forking, so other_ follows the process
    // that owns the clipboard.
    other_.start("xclip",
                 {"-quiet", "-i", "-selection", "clipboard", "-t", QString::fromStdString(type)});
    ASSERT_TRUE(other_.waitForStarted());
    other_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // xclip reads its input to the end before it offers the data, so the channel has to be closed
    // before waiting for the change.
    other_.closeWriteChannel();
    ASSERT_TRUE(eventually([&] { return pasteboard_.changeCount() != before; }))
        << "the clipboard change of another client was not reported";
  }

  bool eventually(const std::function<bool()>& condition) override {
    return textorra::testing::runEventsUntil(condition);
  }

 private:
  platform::ClipboardPasteboard pasteboard_{*QGuiApplication::clipboard()};
  QProcess other_;
};

// The clipboard is fetched inside the factory, as QGuiApplication::clipboard() needs an
// application object, which need not exist at registration.
INSTANTIATE_TEST_SUITE_P(Desktop, PasteboardContract,
                         ::testing::Values(ClipboardKind{
                             "X11Clipboard", [] { return std::make_unique<X11Clipboard>(); }}),
                         clipboardKindName);

}  // namespace
}  // namespace textorra::contract
