#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/context/BrowserProbe.h"
#include "app/controller/ContextSource.h"
#include "app/insert/OwnField.h"
#include "app/shell/ActivationPolicy.h"
#include "core/text/Unicode.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/input/KeyStrokePoster.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "tests/support/Fakes.h"

namespace textorra::testing {

// Keeps each read until the test delivers it, as a read still waiting on the other
// application would.
class FakeContextSource final : public app::ContextSource {
 public:
  void read(const std::optional<platform::RunningApplication>& frontmost,
            Deliver deliver) override {
    reads.push_back(frontmost);
    pending.push_back(std::move(deliver));
  }
  // Delivers the oldest waiting read.
  void deliver(app::ContextReading reading) {
    Deliver next = std::move(pending.front());
    pending.erase(pending.begin());
    next(std::move(reading));
  }

  std::vector<std::optional<platform::RunningApplication>> reads;
  std::vector<Deliver> pending;
};

// Our own window in front and the field of it that has the keyboard, as the test sets them.
class FakeOwnFields final : public app::OwnFields {
 public:
  std::optional<app::OwnField> focused() override { return field; }
  bool windowInFront() override { return windowShown || field.has_value(); }

  std::optional<app::OwnField> field;
  // One of our windows is in front, with or without a field.
  bool windowShown = false;
};

// The keyring as the controller sees it, counting the reads of each item.
class CountingKeychain final : public KeychainBackend {
 public:
  explicit CountingKeychain(KeychainBackend& inner) : inner_(inner) {}

  KeychainRead read(std::string_view service, std::string_view account) override {
    ++reads[{std::string(service), std::string(account)}];
    return inner_.read(service, account);
  }
  KeychainStatus save(std::string_view service, std::string_view account,
                      std::string_view value) override {
    return inner_.save(service, account, value);
  }
  KeychainStatus remove(std::string_view service, std::string_view account) override {
    return inner_.remove(service, account);
  }

  int readsOf(std::string_view service, std::string_view account) const {
    const auto found = reads.find({std::string(service), std::string(account)});
    return found == reads.end() ? 0 : found->second;
  }

  std::map<std::pair<std::string, std::string>, int> reads;

 private:
  KeychainBackend& inner_;
};

// No supported browser is installed.
class NoBrowsers final : public app::BrowserProbe {
 public:
  bool isInstalled(const app::BrowserAutomation::Browser&) override { return false; }
  AutomationStatus status(const app::BrowserAutomation::Browser&) override {
    return AutomationStatus::denied();
  }
};

class RecordingActivationPolicy final : public app::ActivationPolicy {
 public:
  void setRegular() override { ++regular; }
  void setAccessory() override {}
  void activate() override {}
  int regular = 0;
};

// What the application in front saw of one Ctrl+V: the clipboard's text and whether it
// was marked concealed.
struct Paste {
  std::string text;
  bool concealed = false;
  bool operator==(const Paste&) const = default;
};

inline void PrintTo(const Paste& paste, std::ostream* out) {
  *out << "{\"" << paste.text << "\"" << (paste.concealed ? ", concealed" : "") << "}";
}

// The other applications' side of the keyboard. Each Ctrl+V is recorded; when the
// frontmost application has a focused field in `ax`, the paste replaces that field's
// selection (its character count changes, as a real field's would) unless the field
// refuses pasted text.
class PastingApplication final : public platform::KeyStrokePoster {
 public:
  PastingApplication(const FakePasteboard& pasteboard, platform::FakeAccessibility& ax,
                     platform::FakeWorkspace& workspace)
      : pasteboard_(pasteboard), ax_(ax), workspace_(workspace) {}

  bool post(platform::VirtualKeyCode key, platform::ModifierFlags flags) override {
    if (key != platform::VirtualKey::v || flags != platform::ModifierFlag::command) {
      ++otherStrokes;
      otherKeys.push_back({key, flags});
      return true;
    }
    const PasteboardItem& item = pasteboard_.items().at(0);
    const std::string text = item.at(std::string(pasteboard::kPlainTextType));
    pastes.push_back({text, item.contains(std::string(pasteboard::kConcealedType))});
    if (const auto field = focusedField(); field && !refusesPaste(*field)) {
      paste(*field, text);
    }
    if (afterPaste) {
      afterPaste(pastes.size() - 1);
    }
    return true;
  }

  // Fields that take the focus but not the text (read-only ones).
  std::vector<platform::AXElement> readOnly;
  // Runs after each Ctrl+V, with the paste's number.
  std::function<void(std::size_t)> afterPaste;
  std::vector<Paste> pastes;
  int otherStrokes = 0;
  // The keys and modifiers of the strokes other than Ctrl+V.
  std::vector<std::pair<platform::VirtualKeyCode, platform::ModifierFlags>> otherKeys;

 private:
  std::optional<platform::AXElement> focusedField() {
    const auto front = workspace_.frontmostApplication();
    if (!front) {
      return std::nullopt;
    }
    const platform::AXResult focused =
        ax_.copyAttribute(ax_.application(front->processIdentifier), "AXFocusedUIElement");
    return focused.ok() ? platform::valueAs<platform::AXElement>(*focused.value) : std::nullopt;
  }

  bool refusesPaste(const platform::AXElement& field) const {
    for (const platform::AXElement& refusing : readOnly) {
      if (refusing == field) {
        return true;
      }
    }
    return false;
  }

  void paste(const platform::AXElement& field, const std::string& text) {
    const platform::AXResult count = ax_.copyAttribute(field, "AXNumberOfCharacters");
    const platform::AXResult selected = ax_.copyAttribute(field, "AXSelectedTextRange");
    const auto range =
        selected.ok() ? platform::valueAs<platform::AXRange>(*selected.value) : std::nullopt;
    const std::int64_t kept = (count.ok() ? platform::integerValue(*count.value).value_or(0) : 0) -
                              (range ? range->length : 0);
    ax_.remove(field, "AXSelectedTextRange");
    ax_.set(field, "AXNumberOfCharacters",
            static_cast<double>(kept + static_cast<std::int64_t>(text::codePoints(text).size())));
  }

  const FakePasteboard& pasteboard_;
  platform::FakeAccessibility& ax_;
  platform::FakeWorkspace& workspace_;
};

}  // namespace textorra::testing
