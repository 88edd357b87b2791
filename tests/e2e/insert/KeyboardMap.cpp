/*
 * Swaps the X server's keyboard map for the life of one object. Construction has xkbcomp dump the
 * current map to a file in a temporary folder, and destruction loads that file back, which undoes
 * a layout switch as well as filled-up keycodes. Lookups fetch the mapping from the server each
 * time, so they see changes made since the last call.
 */
#include "tests/e2e/insert/KeyboardMap.h"

#include <QProcess>
#include <QString>
#include <algorithm>
#include <span>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/x11/Properties.h"

namespace textorra::e2e {

namespace {

// The tools of the X server's own keyboard setup (x11-xkb-utils, which Xvfb depends on).
bool run(const QString& program, const QStringList& arguments) {
  // Blocks until the tool ends. A tool that cannot start or crashes gives a negative code and so
  // counts as failed too.
  return QProcess::execute(program, arguments) == 0;
}

// The keysyms of every keycode, `perKeycode` for each, from the server.
struct Mapping {
  int first = 0;
  int perKeycode = 0;
  platform::x11::XPointer<KeySym> keysyms;

  // The table is flat, one row per keycode from `first` on: with `first` 8 and 7 keysyms each,
  // keycode 10 starts at index 14. `keycode` must lie within the fetched range.
  std::span<const KeySym> of(int keycode) const {
    return {keysyms.get() + static_cast<std::size_t>((keycode - first) * perKeycode),
            static_cast<std::size_t>(perKeycode)};
  }
};

Mapping mappingOf(Display* display, int& last) {
  Mapping mapping;
  XDisplayKeycodes(display, &mapping.first, &last);
  mapping.keysyms.reset(XGetKeyboardMapping(display, static_cast<KeyCode>(mapping.first),
                                            last - mapping.first + 1, &mapping.perKeycode));
  return mapping;
}

}  // namespace

KeyboardMap::KeyboardMap()
    : savedPath_((folder_ / "saved.xkb").string()), display_(platform::x11::openDisplay()) {
  saved_ = display_ != nullptr && run("xkbcomp", {"-xkb", qEnvironmentVariable("DISPLAY"),
                                                  QString::fromStdString(savedPath_)});
}

KeyboardMap::~KeyboardMap() {
  if (saved_) {
    // Members outlive this body, so the temporary folder still holds the saved file here.
    run("xkbcomp", {QString::fromStdString(savedPath_), qEnvironmentVariable("DISPLAY")});
  }
}

bool KeyboardMap::useLayout(const std::string& layout) {
  return run("setxkbmap", {QString::fromStdString(layout)});
}

bool KeyboardMap::useUpSpareKeycodes() {
  Display* display = display_.get();
  int last = 0;
  const Mapping mapping = mappingOf(display, last);
  if (!mapping.keysyms) {
    return false;
  }
  bool any = false;
  for (int keycode = mapping.first; keycode <= last; ++keycode) {
    const auto keysyms = mapping.of(keycode);
    if (std::all_of(keysyms.begin(), keysyms.end(), [](KeySym s) { return s == NoSymbol; })) {
      // XK_VoidSymbol differs from NoSymbol, so the keycode no longer counts as free.
      KeySym nothing = XK_VoidSymbol;
      XChangeKeyboardMapping(display, keycode, 1, &nothing, 1);
      any = true;
    }
  }
  XSync(display, False);
  return any;
}

bool KeyboardMap::types(unsigned long keysym) const {
  Display* display = display_.get();
  int last = 0;
  const Mapping mapping = mappingOf(display, last);
  for (int keycode = mapping.first; mapping.keysyms && keycode <= last; ++keycode) {
    const auto keysyms = mapping.of(keycode);
    if (std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end()) {
      return true;
    }
  }
  return false;
}

}  // namespace textorra::e2e
