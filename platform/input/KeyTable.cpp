/*
 * Translates between virtual key codes, X keysyms and German key names by scanning one constant
 * table, by code or by keysym. A code or keysym without a row gives an empty optional, which
 * callers must expect. Nothing here changes at run time, so lookups need no locking.
 */
#include "platform/input/KeyTable.h"

#include <array>

#include <X11/keysym.h>

namespace textorra::platform::KeyTable {

namespace {

// One key. `name` views a string literal, so the views that name() hands out stay valid for the
// life of the program.
struct Entry {
  VirtualKeyCode key;
  Keysym keysym;
  std::string_view name;
};

// Virtual key codes number the positions of an ANSI keyboard; each gets the keysym that
// position carries on a US layout. Synthetic strokes look the keysym up in the current
// keyboard map, so Ctrl+V stays Ctrl+V on every layout.
constexpr std::array kEntries{
    Entry{0, XK_a, "A"},
    Entry{1, XK_s, "S"},
    Entry{2, XK_d, "D"},
    Entry{3, XK_f, "F"},
    Entry{4, XK_h, "H"},
    Entry{5, XK_g, "G"},
    Entry{6, XK_z, "Z"},
    Entry{7, XK_x, "X"},
    Entry{8, XK_c, "C"},
    Entry{9, XK_v, "V"},
    Entry{11, XK_b, "B"},
    Entry{12, XK_q, "Q"},
    Entry{13, XK_w, "W"},
    Entry{14, XK_e, "E"},
    Entry{15, XK_r, "R"},
    Entry{16, XK_y, "Y"},
    Entry{17, XK_t, "T"},
    Entry{18, XK_1, "1"},
    Entry{19, XK_2, "2"},
    Entry{20, XK_3, "3"},
    Entry{21, XK_4, "4"},
    Entry{22, XK_6, "6"},
    Entry{23, XK_5, "5"},
    Entry{24, XK_equal, "="},
    Entry{25, XK_9, "9"},
    Entry{26, XK_7, "7"},
    Entry{27, XK_minus, "-"},
    Entry{28, XK_8, "8"},
    Entry{29, XK_0, "0"},
    Entry{30, XK_bracketright, "]"},
    Entry{31, XK_o, "O"},
    Entry{32, XK_u, "U"},
    Entry{33, XK_bracketleft, "["},
    Entry{34, XK_i, "I"},
    Entry{35, XK_p, "P"},
    Entry{36, XK_Return, "Eingabetaste"},
    Entry{37, XK_l, "L"},
    Entry{38, XK_j, "J"},
    Entry{39, XK_apostrophe, "'"},
    Entry{40, XK_k, "K"},
    Entry{41, XK_semicolon, ";"},
    Entry{42, XK_backslash, "\\"},
    Entry{43, XK_comma, ","},
    Entry{44, XK_slash, "/"},
    Entry{45, XK_n, "N"},
    Entry{46, XK_m, "M"},
    Entry{47, XK_period, "."},
    Entry{48, XK_Tab, "Tab"},
    Entry{49, XK_space, "Leertaste"},
    Entry{50, XK_grave, "`"},
    Entry{51, XK_BackSpace, "Rücktaste"},
    Entry{53, XK_Escape, "Esc"},
    Entry{54, XK_Super_R, "Super"},
    Entry{55, XK_Super_L, "Super"},
    Entry{56, XK_Shift_L, "Umschalt"},
    Entry{57, XK_Caps_Lock, "Feststelltaste"},
    Entry{58, XK_Alt_L, "Alt"},
    Entry{59, XK_Control_L, "Strg"},
    Entry{60, XK_Shift_R, "Umschalt"},
    Entry{61, XK_Alt_R, "Alt"},
    Entry{62, XK_Control_R, "Strg"},
    Entry{64, XK_F17, "F17"},
    Entry{65, XK_KP_Decimal, "Num+,"},
    Entry{67, XK_KP_Multiply, "Num+*"},
    Entry{69, XK_KP_Add, "Num++"},
    Entry{75, XK_KP_Divide, "Num+/"},
    Entry{76, XK_KP_Enter, "Enter"},
    Entry{78, XK_KP_Subtract, "Num+-"},
    Entry{79, XK_F18, "F18"},
    Entry{80, XK_F19, "F19"},
    Entry{81, XK_KP_Equal, "Num+="},
    Entry{82, XK_KP_0, "Num+0"},
    Entry{83, XK_KP_1, "Num+1"},
    Entry{84, XK_KP_2, "Num+2"},
    Entry{85, XK_KP_3, "Num+3"},
    Entry{86, XK_KP_4, "Num+4"},
    Entry{87, XK_KP_5, "Num+5"},
    Entry{88, XK_KP_6, "Num+6"},
    Entry{89, XK_KP_7, "Num+7"},
    Entry{90, XK_F20, "F20"},
    Entry{91, XK_KP_8, "Num+8"},
    Entry{92, XK_KP_9, "Num+9"},
    Entry{96, XK_F5, "F5"},
    Entry{97, XK_F6, "F6"},
    Entry{98, XK_F7, "F7"},
    Entry{99, XK_F3, "F3"},
    Entry{100, XK_F8, "F8"},
    Entry{101, XK_F9, "F9"},
    Entry{103, XK_F11, "F11"},
    Entry{105, XK_F13, "F13"},
    Entry{106, XK_F16, "F16"},
    Entry{107, XK_F14, "F14"},
    Entry{109, XK_F10, "F10"},
    Entry{111, XK_F12, "F12"},
    Entry{113, XK_F15, "F15"},
    // The position of the Help key carries Insert on a PC keyboard.
    Entry{114, XK_Insert, "Einfg"},
    Entry{115, XK_Home, "Pos1"},
    Entry{116, XK_Prior, "Bild auf"},
    Entry{117, XK_Delete, "Entf"},
    Entry{118, XK_F4, "F4"},
    Entry{119, XK_End, "Ende"},
    Entry{120, XK_F2, "F2"},
    Entry{121, XK_Next, "Bild ab"},
    Entry{122, XK_F1, "F1"},
    Entry{123, XK_Left, "Links"},
    Entry{124, XK_Right, "Rechts"},
    Entry{125, XK_Down, "Runter"},
    Entry{126, XK_Up, "Hoch"},
};

// The codes have gaps (10 and 52 have no row), so a code cannot serve as an index into the table
// and the rows are searched instead. The returned pointer refers to the static table and needs no
// release.
const Entry* entryForKey(VirtualKeyCode key) {
  for (const Entry& entry : kEntries) {
    if (entry.key == key) {
      return &entry;
    }
  }
  return nullptr;
}

// The keysym of the unshifted key for shifted keysyms the table does not list.
Keysym unshifted(Keysym keysym) {
  // Both letter ranges are contiguous, so the distance from the first letter carries over: XK_C
  // (0x43) is 2 past XK_A (0x41), and 2 past XK_a (0x61) is XK_c (0x63).
  if (keysym >= XK_A && keysym <= XK_Z) {
    return keysym - XK_A + XK_a;
  }
  // X reports Shift+Tab with a keysym of its own, for which the table has no row.
  if (keysym == XK_ISO_Left_Tab) {
    return XK_Tab;
  }
  // Other keysyms pass through unchanged. Shifted digits and punctuation are not folded: XK_exclam
  // has no row, so virtualKey() finds nothing for it.
  return keysym;
}

}  // namespace

std::optional<Keysym> keysym(VirtualKeyCode key) {
  if (const Entry* entry = entryForKey(key)) {
    return entry->keysym;
  }
  return std::nullopt;
}

// Each keysym stands in one row only, so the result does not depend on the order of the table.
// Keypad keys stay apart from the main block: XK_1 gives 18, XK_KP_1 gives 83. The keysyms the
// keypad sends with Num Lock off, such as XK_KP_End, have no row and give nothing.
std::optional<VirtualKeyCode> virtualKey(Keysym keysym) {
  // Folding comes first because the table lists letters by their lower-case keysyms only.
  const Keysym wanted = unshifted(keysym);
  for (const Entry& entry : kEntries) {
    if (entry.keysym == wanted) {
      return entry.key;
    }
  }
  return std::nullopt;
}

// Names are for display and cannot be turned back into a key: 54 and 55 both read "Super", and the
// left and right Shift, Alt and Control keys share theirs too.
std::optional<std::string_view> name(VirtualKeyCode key) {
  if (const Entry* entry = entryForKey(key)) {
    return entry->name;
  }
  return std::nullopt;
}

}  // namespace textorra::platform::KeyTable
