// The contracts against the fakes the application's tests run on.
#include <map>

#include "platform/accessibility/fake/FakeAccessibility.h"
#include "tests/contract/AccessibilityContract.h"
#include "tests/contract/PasteboardContract.h"
#include "tests/support/Fakes.h"

namespace textorra::contract {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXRange;
using platform::AXRect;
using platform::AXResult;
using platform::AXValue;
using platform::FakeAccessibility;
using platform::valueAs;

// What sets one row apart from another. Without a placeholder the field answers noValue for it.
struct FieldSpec {
  std::string label;
  std::optional<std::string> placeholder;
  bool password = false;
  bool multiLine = false;
};

// The rows are added in this order, which is therefore the document order and has to agree with
// the list of labels the contract expects.
const std::vector<FieldSpec> kFields{
    {"Name", std::nullopt, false, false},
    {"Firma", std::nullopt, false, false},
    {"Straße", "Musterstraße 1", false, false},
    {"PLZ", "12345", false, false},
    {"Ort", std::nullopt, false, false},
    {"IBAN", "DE00 0000 0000 0000 0000 00", false, false},
    {"Steuernummer", std::nullopt, false, false},
    {"E-Mail", "name@example.de", false, false},
    {"Kennwort", std::nullopt, true, false},
    {"Bemerkungen", std::nullopt, false, true},
};

// Characters of UTF-8 text, as the accessibility offsets count them.
std::int64_t characters(const std::string& text) {
  std::int64_t count = 0;
  for (const char byte : text) {
    // Continuation bytes have the form 10xxxxxx and are not counted: "Straße" has 7 bytes but 6
    // characters, as the second byte of "ß" is skipped.
    count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// The form as a tree of the fake, laid out like the real windows: a label and a field per
// row, one character 7 points wide.
class FakeForm final : public FormUnderTest {
 public:
  // Builds the tree from the application down, as each element is added below an existing one. The
  // texts and the focus come last, because set() and focus() look the fields up in fields_.
  FakeForm() {
    application_ = ax_.addApplication(4242, {{"AXRole", std::string("AXApplication")}});
    // Large enough for all rows: nine of height 30 with gaps of 10 put the last at 80 + 9 * 40 =
    // 440, and with its height of 200 it ends at 640, above the window's lower edge at 700.
    window_ = ax_.add(application_, {{"AXRole", std::string("AXWindow")},
                                     {"AXTitle", std::string("Rechnungsadresse")},
                                     {"AXFrame", AXRect{80, 60, 520, 640}}});
    ax_.set(application_, "AXFocusedWindow", window_);
    double top = 80;
    for (const auto& shape : kFields) {
      const AXRect frame{200, top, 380, shape.multiLine ? 200.0 : 30.0};
      top += frame.height + 10;
      // Added before its field, which refers to it as its title element and so gets its label from
      // this text.
      const AXElement label =
          ax_.add(window_, {{"AXRole", std::string("AXStaticText")}, {"AXValue", shape.label}});
      const AXElement field =
          ax_.add(window_, {{"AXRole", std::string(shape.multiLine ? "AXTextArea" : "AXTextField")},
                            {"AXTitleUIElement", label},
                            {"AXWindow", window_},
                            {"AXFrame", frame},
                            {"AXPosition", platform::AXPoint{frame.x, frame.y}},
                            {"AXSelectedTextRange", AXRange{0, 0}}});
      if (shape.password) {
        ax_.set(field, "AXSubrole", std::string("AXSecureTextField"));
        // The text is withheld on both paths, the value and the string of a range, whatever the
        // range. set() leaves "AXValue" alone for this field, so that the failure stands.
        ax_.fail(field, "AXValue", AXError::noValue);
        ax_.answer(field, "AXStringForRange",
                   [](const AXValue&) { return AXResult::failed(AXError::noValue); });
      } else {
        ax_.fail(field, "AXSubrole", AXError::noValue);
        ax_.answer(field, "AXStringForRange",
                   [this, label = shape.label](const AXValue& parameter) {
                     const auto range = valueAs<AXRange>(parameter);
                     const std::string& text = texts_[label];
                     // Start plus length may reach the end but not pass it: with 12 characters {4,
                     // 8} is accepted and {5, 8} is an illegal argument.
                     if (!range || range->location + range->length > characters(text)) {
                       return AXResult::failed(AXError::illegalArgument);
                     }
                     return AXResult::of(text.substr(static_cast<std::size_t>(range->location),
                                                     static_cast<std::size_t>(range->length)));
                   });
      }
      if (shape.placeholder) {
        ax_.set(field, "AXPlaceholderValue", *shape.placeholder);
      } else {
        ax_.fail(field, "AXPlaceholderValue", AXError::noValue);
      }
      ax_.answer(field, "AXBoundsForRange", [frame](const AXValue& parameter) {
        const auto range = valueAs<AXRange>(parameter);
        if (!range) {
          return AXResult::failed(AXError::illegalArgument);
        }
        // The text starts 4 points inside the field. For "Name" at x = 200 the carets at 0, 3 and
        // 12 lie at 204, 225 and 288, each of width 0 and in ascending order; y = 85 with height
        // 20 stays within the row from 80 to 110.
        return AXResult::of(AXRect{frame.x + 4 + 7.0 * static_cast<double>(range->location),
                                   frame.y + 5, 7.0 * static_cast<double>(range->length), 20});
      });
      // Has to precede set(), whose at() throws for a label that is not registered yet.
      fields_[shape.label] = field;
      set(shape.label, "");
    }
    focus("Name");
  }

  platform::Accessibility& ax() override { return ax_; }
  AXElement application() override { return application_; }

  void set(const std::string& field, const std::string& text) override {
    const AXElement& element = fields_.at(field);
    texts_[field] = text;
    // Stored as a double, the type the contract compares with. The password field gets its count
    // too, though not its text.
    ax_.set(element, "AXNumberOfCharacters", static_cast<double>(characters(text)));
    if (field != "Kennwort") {
      ax_.set(element, "AXValue", text);
    }
  }
  void focus(const std::string& field) override {
    ax_.set(application_, "AXFocusedUIElement", fields_.at(field));
  }
  void placeCaret(const std::string& field, int offset) override {
    // Stored as given, without a check against the length of the text.
    ax_.set(fields_.at(field), "AXSelectedTextRange", AXRange{offset, 0});
  }
  std::optional<std::string> focusedField() override {
    // The focus is kept in the tree alone, so this finds the label by comparing the application's
    // focused element with each field's element.
    const auto focused = ax_.copyAttribute(application_, "AXFocusedUIElement");
    for (const auto& [label, element] : fields_) {
      if (focused.value == AXValue(element)) {
        return label;
      }
    }
    return std::nullopt;
  }
  // The fake answers at once: what does not hold now never will.
  bool eventually(const std::function<bool()>& condition) override { return condition(); }

 private:
  FakeAccessibility ax_;
  AXElement application_;
  AXElement window_;
  // Sorted by label, so it says nothing about the order of the rows; that comes from the tree.
  std::map<std::string, AXElement> fields_;
  // Source of the answers for "AXStringForRange". It holds the password as well, which the tree
  // does not hand out.
  std::map<std::string, std::string> texts_;  // by label
};

// Each make() builds a new tree, so no text or focus carries over from one test to the next.
INSTANTIATE_TEST_SUITE_P(Fake, AccessibilityContract,
                         ::testing::Values(FormKind{"FakeTree",
                                                    [] { return std::make_unique<FakeForm>(); }}),
                         formKindName);

// The fake pasteboard; another application's copy is the fake's own.
class FakeClipboard final : public ClipboardUnderTest {
 public:
  PasteboardLike& pasteboard() override { return pasteboard_; }
  void anotherApplicationCopies(const PasteboardItem& item) override {
    // One copy by the user is a list of items on the pasteboard, here with a single one.
    pasteboard_.userCopiesItems({item});
  }
  // Checked just once, without waiting, so a change has to be visible as soon as the copy returns.
  bool eventually(const std::function<bool()>& condition) override { return condition(); }

 private:
  testing::FakePasteboard pasteboard_;
};

INSTANTIATE_TEST_SUITE_P(Fake, PasteboardContract,
                         ::testing::Values(ClipboardKind{
                             "FakePasteboard", [] { return std::make_unique<FakeClipboard>(); }}),
                         clipboardKindName);

}  // namespace
}  // namespace textorra::contract
