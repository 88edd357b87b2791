/*
 * Fetches window properties and copies them into standard containers, so callers hold no Xlib
 * memory. A reader traps the display's errors, sends its request, hands the returned buffer to an
 * XPointer so that early returns free it, and syncs the trap before it trusts the reply.
 */
#include "platform/x11/Properties.h"

#include <X11/Xutil.h>

#include "platform/x11/ErrorTrap.h"

namespace textorra::platform::x11 {

namespace {

constexpr long kMostPropertyItems = 1 << 16;

}  // namespace

Atom atom(Display* display, const char* name) {
  // False makes the server create an atom for a name it has not seen, so a result does not show
  // that anyone uses the name.
  return XInternAtom(display, name, False);
}

std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window, Atom property,
                                                    Atom type) {
  ErrorTrap trap(display);
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, kMostPropertyItems, False,
                                        type, &actualType, &format, &count, &remaining, &raw);
  const XPointer<unsigned char> data(raw);
  // When the property has another type, Xlib reports that type and returns no items, hence the
  // comparison. A property of the right type without items passes and gives an empty vector, so
  // callers have to check for that before reading the first item.
  if (trap.sync() || status != Success || actualType != type || format != 32 || data == nullptr) {
    return std::nullopt;
  }
  // Xlib hands 32-bit items as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(data.get());
  return std::vector<unsigned long>(items, items + count);
}

std::optional<std::string> text(Display* display, Window window, Atom property) {
  ErrorTrap trap(display);
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status =
      XGetWindowProperty(display, window, property, 0, kMostPropertyItems, False, AnyPropertyType,
                         &actualType, &format, &count, &remaining, &raw);
  const XPointer<unsigned char> data(raw);
  // The type is left open as long as items are 8 bits wide, which admits both STRING and
  // UTF8_STRING; the bytes are passed on without conversion.
  if (trap.sync() || status != Success || format != 8 || data == nullptr || count == 0) {
    return std::nullopt;
  }
  std::string value(reinterpret_cast<const char*>(data.get()), count);
  // Some clients end the text with a NUL of their own.
  while (!value.empty() && value.back() == '\0') {
    value.pop_back();
  }
  if (value.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> windowClass(Display* display, Window window) {
  ErrorTrap trap(display);
  XClassHint hint{nullptr, nullptr};
  const Status status = XGetClassHint(display, window, &hint);
  const XPointer<char> name(hint.res_name);
  const XPointer<char> className(hint.res_class);
  if (trap.sync() || status == 0 || className == nullptr || className.get()[0] == '\0') {
    return std::nullopt;
  }
  return std::string(className.get());
}

}  // namespace textorra::platform::x11
