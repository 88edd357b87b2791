#include "app/insert/PasteKey.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/context/AttributeReader.h"

namespace textorra::app {

namespace {

// Window classes (lower-cased) of terminals that paste the clipboard with Ctrl+Shift+V.
constexpr std::array<std::string_view, 23> kCtrlShiftVTerminals{
    // VTE
    "gnome-terminal",
    "xfce4-terminal",
    "mate-terminal",
    "lxterminal",
    "tilix",
    "terminator",
    "guake",
    "tilda",
    "sakura",
    "roxterm",
    "kgx",
    "org.gnome.console",
    "ptyxis",
    "org.gnome.ptyxis",
    // Qt
    "konsole",
    "yakuake",
    "qterminal",
    "deepin-terminal",
    "cool-retro-term",
    // Others
    "terminology",
    "alacritty",
    "kitty",
    "org.wezfurlong.wezterm",
};

// Window classes (lower-cased) of terminals with no key that pastes the clipboard: their
// keys paste the primary selection, if anything, and Ctrl+V or Ctrl+Shift+V arrive as ^V.
constexpr std::array<std::string_view, 8> kTerminalsWithoutPasteKey{
    "xterm", "uxterm", "urxvt", "rxvt", "st", "st-256color", "aterm", "eterm"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::string lowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::optional<PasteKey> pasteKeyFor(const std::optional<std::string>& windowClass,
                                    const std::optional<std::string>& fieldRole) {
  // A field takes Ctrl+V even in a terminal's own window (its preferences, its title dialog).
  if (fieldRole && isEditableRole(*fieldRole)) {
    return PasteKey::standard();
  }
  const std::string known = lowerCased(windowClass.value_or(""));
  if (contains(kTerminalsWithoutPasteKey, known)) {
    return std::nullopt;
  }
  // A terminal that shows itself to the accessibility layer is a VTE or Qt one, which all
  // paste with Ctrl+Shift+V; those without a paste key show nothing there. Ctrl+V would be
  // wrong in every terminal, whereas Ctrl+Shift+V is the one key they share.
  if (contains(kCtrlShiftVTerminals, known) || fieldRole == kTerminalRole) {
    return PasteKey::terminal();
  }
  return PasteKey::standard();
}

}  // namespace textorra::app
