/*
 * Checks which key combination pastes into a target, given its window class and the accessibility
 * role of its field, either of which may be unknown. The result is the standard key, the terminal
 * key, or no key for terminals that have none. One table covers the precedence between the two
 * inputs.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/insert/PasteKey.h"

namespace textorra::app {
namespace {

const std::optional<PasteKey> kCtrlV = PasteKey::standard();
const std::optional<PasteKey> kCtrlShiftV = PasteKey::terminal();
// An empty result is an answer of its own: there is no key to send, which differs from falling
// back to the standard one.
const std::optional<PasteKey> kNone = std::nullopt;

TEST(PasteKeyTest, TerminalsGetTheirOwnKeyOrNone) {
  struct Case {
    const char* name;
    std::optional<std::string> windowClass;
    std::optional<std::string> fieldRole;
    std::optional<PasteKey> expected;
  };
  // A class without a paste key decides first, so XTerm stays without one even with the role
  // AXTerminal. Otherwise a known role decides: Xfce4-terminal with AXTextField gets the standard
  // key. With the role unknown, a known terminal class is enough for the terminal key, and with
  // both unknown the standard key remains.
  const std::vector<Case> cases = {
      {"a text field", "Gnome-text-editor", "AXTextField", kCtrlV},
      {"an application nobody read", "Firefox-esr", std::nullopt, kCtrlV},
      {"nothing known", std::nullopt, std::nullopt, kCtrlV},
      {"a VTE terminal", "Xfce4-terminal", "AXTerminal", kCtrlShiftV},
      {"a VTE terminal that was not read", "Gnome-terminal", std::nullopt, kCtrlShiftV},
      {"a Qt terminal", "konsole", "AXTerminal", kCtrlShiftV},
      {"a terminal with no accessibility", "Alacritty", std::nullopt, kCtrlShiftV},
      {"a terminal window of unknown class", "Fancy-term", "AXTerminal", kCtrlShiftV},
      {"a terminal of unknown class nobody read", std::nullopt, "AXTerminal", kCtrlShiftV},
      {"xterm", "XTerm", std::nullopt, kNone},
      {"uxterm", "UXTerm", std::nullopt, kNone},
      {"rxvt-unicode", "URxvt", std::nullopt, kNone},
      {"st", "st-256color", std::nullopt, kNone},
      {"a class without a paste key wins over the role", "XTerm", "AXTerminal", kNone},
      // A terminal's own dialogs (its preferences, the title it asks for) are ordinary.
      {"a field in a terminal's dialog", "Xfce4-terminal", "AXTextField", kCtrlV},
      {"a masked field in a terminal's dialog", "konsole", "AXSecureTextField", kCtrlV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pasteKeyFor(c.windowClass, c.fieldRole), c.expected);
  }
}

}  // namespace
}  // namespace textorra::app
